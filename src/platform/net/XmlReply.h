#pragma once
// Reading XML replies of web services (pugixml).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Result.h"

namespace gr {

// The most markup the elements found may add up to. Elements of that name nested in each other
// repeat each other's markup, so k of them in a reply cost some k^2 bytes: a reply of 1 MB could
// otherwise ask for tens of gigabytes.
inline constexpr std::size_t kMaxElementMarkupBytes = 16u << 20;

// Every element named `name` whose parent is an element (the document's root element counts as a
// parent; the root itself, whose parent is the document, does not), written out as markup with its
// tags and without added white space, in document order. A text that is not XML is an error naming
// what the parser found and where; elements whose markup adds up to more than
// kMaxElementMarkupBytes are an error saying so.
Result<std::vector<std::string>> xml_element_markup(std::string_view xml, std::string_view name);

}  // namespace gr
