// The image host's XML replies (pugixml): the links an upload's reply holds, and the elements of
// any reply by name. A text that is not XML is an error naming what the parser found; entity
// definitions are never expanded, so no reply grows while it is read.
#include <cstdint>

#include "FuzzInput.h"
#include "online/ImageHost.h"
#include "platform/net/XmlReply.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gr::fuzz::quiet_log();
  const std::string_view reply = gr::fuzz::as_text(data, size);
  const auto links = gr::links_in_reply(reply);
  if (links) {
    for (const std::string& link : links.value())
      if (link.size() > reply.size()) gr::fuzz::finding("a link longer than the reply it came from");
  } else if (links.error().empty()) {
    gr::fuzz::finding("a refused reply without a reason");
  }
  const auto elements = gr::xml_element_markup(reply, "data");
  if (elements) {
    std::size_t total = 0;
    for (const std::string& element : elements.value()) total += element.size();
    // Markup is written without added white space; escapes may lengthen a text a little.
    if (total > 8 * reply.size() + 64) gr::fuzz::finding("elements far larger than the reply they came from");
  }
  return 0;
}
