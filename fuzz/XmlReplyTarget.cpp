// The image host's XML replies (pugixml): the links an upload's reply holds, and the elements of
// any reply by name. A text that is not XML is an error naming what the parser found; entity
// definitions are never expanded, and links nested in each other cannot make the markup written
// out grow without bound.
#include <cstdint>

#include "FuzzInput.h"
#include "online/ImageHost.h"
#include "platform/net/XmlReply.h"

namespace {

// Elements nested in each other repeat each other's markup; what a reply gives stays within the
// bound, whatever the nesting.
void expect_bounded(const std::vector<std::string>& parts, const char* what) {
  std::size_t total = 0;
  for (const std::string& part : parts) total += part.size();
  if (total > gr::kMaxElementMarkupBytes) gr::fuzz::finding(std::string(what) + " over the bound on markup");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gr::fuzz::quiet_log();
  const std::string_view reply = gr::fuzz::as_text(data, size);
  const auto links = gr::links_in_reply(reply);
  if (links) expect_bounded(links.value(), "links");
  else if (links.error().empty()) gr::fuzz::finding("a refused reply without a reason");
  const auto elements = gr::xml_element_markup(reply, "link");
  if (elements) expect_bounded(elements.value(), "elements");
  return 0;
}
