#pragma once
// How deeply a JSON text nests its arrays and objects, read without parsing it, so that a parser
// (and anything that walks the value afterwards, such as a message showing it) is never handed a
// text that nests without bound.
#include <algorithm>
#include <string_view>

namespace gr {

// The deepest nesting of arrays and objects in `text` (brackets inside strings do not count),
// stopping as soon as it is over `limit`: the answer is exact up to `limit` and only "more" beyond.
inline int json_nesting_depth(std::string_view text, int limit) {
  int depth = 0, deepest = 0;
  bool in_string = false, escaped = false;
  for (const char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') in_string = true;
    else if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
    else if (c == ']' || c == '}') --depth;
    if (deepest > limit) break;
  }
  return deepest;
}

}  // namespace gr
