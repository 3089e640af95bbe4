/*
 * Parses a reply with pugixml and copies out the markup of the elements that match a name. The
 * tree is walked once; the walker appends to the function's own list through a pointer and adds up
 * the sizes as it goes. When the sum passes the limit the walk stops early and the list is dropped
 * for an error.
 */
#include "platform/net/XmlReply.h"

#include <pugixml.hpp>

#include <sstream>

namespace gr {

Result<std::vector<std::string>> xml_element_markup(std::string_view xml, std::string_view name) {
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(xml.data(), xml.size());
  if (!parsed)
    return Result<std::vector<std::string>>::failure(std::string("the reply is not XML: ") + parsed.description() +
                                                     " at byte " + std::to_string(parsed.offset));
  std::vector<std::string> found;
  // Walked iteratively in document order, so a deeply nested reply cannot exhaust the stack.
  struct Walker : pugi::xml_tree_walker {
    std::string_view wanted;
    std::vector<std::string>* out = nullptr;
    std::size_t total = 0;
    bool over = false;
    bool for_each(pugi::xml_node& node) override {
      // The parent test leaves out the root: searching for "a" in <a><a/></a> finds only the inner
      // element.
      if (node.type() == pugi::node_element && wanted == node.name() &&
          node.parent().type() == pugi::node_element) {
        std::ostringstream markup;
        node.print(markup, "", pugi::format_raw);
        out->push_back(markup.str());
        total += out->back().size();
        // Tested after the append, so an element is written out whole before it counts.
        if (total > kMaxElementMarkupBytes) {
          over = true;
          return false;  // stops the walk
        }
      }
      return true;
    }
  } walker;
  walker.wanted = name;
  walker.out = &found;
  document.traverse(walker);
  if (walker.over)
    return Result<std::vector<std::string>>::failure(
        "the reply's <" + std::string(name) + "> elements hold more than " +
        std::to_string(kMaxElementMarkupBytes >> 20) + " MB of markup (elements nested in each other)");
  return found;
}

}  // namespace gr
