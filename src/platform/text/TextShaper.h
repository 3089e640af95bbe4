#pragma once
// Turns one paragraph (no line breaks) into positioned glyphs with HarfBuzz, splitting it into
// runs by the font that draws each character (the font's fallback chain, Font.h), so a character
// the label's font lacks comes from a fallback font. Spaces stay in the run they are in.
//
// Runs are shaped in logical order; within a run HarfBuzz picks the script and direction, but
// runs are not reordered for mixed right-to-left text.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/text/Font.h"

namespace gr {

struct ShapedGlyph {
  Font* font = nullptr;
  std::uint32_t glyph = 0;
  float advance = 0;  // pixels, synthetic bold included
  float x_offset = 0;
  float y_offset = 0;
  std::uint32_t cluster = 0;  // byte offset of the glyph's first character in the paragraph
  bool is_space = false;
};

class TextShaper {
 public:
  static std::vector<ShapedGlyph> shape(Font& font, std::string_view paragraph, int size, FontStyle style);
};

}  // namespace gr
