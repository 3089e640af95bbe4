// The settings a run reads: the settings file (settings.json, AppConfig) and the stored settings
// (a SQLite file in the data folder, StoredSettings). The first byte picks which; the rest is the
// file. A bad settings file is refused naming it; a store that SQLite cannot read is moved aside
// and started afresh, so opening it always gives a usable store.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "FuzzInput.h"
#include "platform/services/AppConfig.h"
#include "platform/storage/StoredSettings.h"

namespace {

using gr::fuzz::Scratch;

void settings_file(std::string_view bytes) {
  const auto file = Scratch::write("settings.json", bytes);
  const auto loaded = gr::AppConfig::load(file, {});
  if (!loaded) {
    gr::fuzz::expect_names(loaded.error(), file.string());
    return;
  }
  const gr::AppConfig& config = loaded.value();
  for (const char* key : {"storage", "streaming_assets", "catalogue_url", "imgur_api_host"})
    if (const auto text = config.get_text(key, "a text"); !text) gr::fuzz::expect_names(text.error(), key);
  (void)config.get("ads_fill");
}

void stored_settings(std::string_view bytes) {
  const auto folder = Scratch::fresh("data");
  const auto file = Scratch::write(folder / gr::StoredSettings::kFileName, bytes);
  auto opened = gr::StoredSettings::open(folder);
  if (!opened) {
    // Only a store that can neither be used nor started afresh is refused: a bad file is moved
    // aside and a fresh store opened.
    gr::fuzz::finding("the stored settings could not be started afresh: " + opened.error());
  }
  try {
    gr::StoredSettings store = std::move(opened).value();
    // A store SQLite cannot use is moved aside whole, never overwritten: its bytes are kept.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      const bool moved_aside = name.rfind(std::string(gr::StoredSettings::kFileName) + ".corrupt-", 0) == 0;
      const bool side_file = name.ends_with("-journal") || name.ends_with("-wal") || name.ends_with("-shm");
      if (!moved_aside || side_file) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string kept{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (kept != bytes) gr::fuzz::finding("the store moved aside is not the file that was there: " + name);
    }
    (void)store.get_string("lib");
    (void)store.get_int("permission");
    (void)store.get_float("permission");
    (void)store.has_key("started");
    // A write the file refuses (damaged beyond what opening sees) is an error naming the file;
    // a write that succeeded is read back.
    const auto wrote_text = store.set_string("lib", "1");
    const auto wrote_number = store.set_int("permission", 2);
    for (const auto* wrote : {&wrote_text, &wrote_number})
      if (!*wrote) gr::fuzz::expect_names(wrote->error(), file.string());
    if (wrote_text && store.get_string("lib") != "1")
      gr::fuzz::finding("the stored settings do not give back the text that was set");
    if (wrote_number && store.get_int("permission") != 2)
      gr::fuzz::finding("the stored settings do not give back the number that was set");
    const auto deleted = store.delete_key("lib");
    if (!deleted) gr::fuzz::expect_names(deleted.error(), file.string());
  } catch (const std::runtime_error& e) {
    // A failure after opening (the file damaged beyond what opening sees) names the file.
    gr::fuzz::expect_names(e.what(), file.string());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gr::fuzz::quiet_log();
  if (size == 0) return 0;
  const std::string_view bytes = gr::fuzz::as_text(data + 1, size - 1);
  if (data[0] & 1) stored_settings(bytes);
  else settings_file(bytes);
  return 0;
}
