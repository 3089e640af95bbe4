// The catalogue of the maker's apps (a JSON reply read by GetJsonURL): a reply that is no list of
// apps is an error saying why (not JSON, not an array, nested too deep), never an exception.
#include <cstdint>

#include "FuzzInput.h"
#include "online/GetJsonURL.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gr::fuzz::quiet_log();
  const auto apps = gr::GetJsonURL::read_catalogue(gr::fuzz::as_text(data, size));
  if (!apps) {
    gr::fuzz::expect_names(apps.error(), "the catalogue");
    return 0;
  }
  for (const auto& app : apps.value())
    for (const std::string* text : {&app.name, &app.description, &app.icon, &app.package})
      if (text->find('"') != std::string::npos) gr::fuzz::finding("a catalogue value keeps a double quote");
  return 0;
}
