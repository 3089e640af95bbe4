#pragma once
// Reading XML replies of web services (pugixml).
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Result.h"

namespace gr {

// Every element named `name` whose parent is an element (the document's root element counts as a
// parent; the root itself, whose parent is the document, does not), written out as markup with its
// tags and without added white space, in document order. A text that is not XML is an error naming
// what the parser found and where.
Result<std::vector<std::string>> xml_element_markup(std::string_view xml, std::string_view name);

}  // namespace gr
