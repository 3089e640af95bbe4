#pragma once
// UTF-8 to code points for text layout and glyph requests. Malformed bytes become U+FFFD (one per
// bad byte) instead of failing: labels show whatever they are given.
#include <cstdint>
#include <string_view>
#include <vector>

namespace gr {

struct CodePoint {
  char32_t value;
  std::uint32_t offset;  // byte offset of its first byte in the text
  std::uint32_t length;  // bytes it takes
};

std::vector<CodePoint> decode_utf8(std::string_view text);

}  // namespace gr
