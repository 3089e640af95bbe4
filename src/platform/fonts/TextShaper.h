#pragma once
// Turns one paragraph (no line breaks) into positioned glyphs with HarfBuzz.
//
// The paragraph is split into runs that each have one font, one script and one direction:
//  - the font that draws each character (the font's fallback chain, Font.h), so a character the
//    label's font lacks comes from a fallback font; spaces and combining marks stay with the
//    character before them;
//  - the script of each character (HarfBuzz's Unicode data; common and inherited characters such
//    as spaces and digits take the script around them);
//  - the direction levels of the Unicode bidirectional algorithm (FriBidi), the paragraph's
//    direction taken from its first strong character.
// Each run is shaped with its own script and direction, so Arabic joins and Devanagari forms its
// conjuncts and places its vowel signs.
//
// Glyphs come out in logical order (the order of the text), each with its direction level, so a
// line can be broken at spaces first; `visual_order` then gives the left-to-right drawing order of
// one line (right-to-left runs reversed, as the algorithm's reordering rule says).
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/fonts/Font.h"

namespace gr {

struct ShapedGlyph {
  Font* font = nullptr;
  std::uint32_t glyph = 0;
  float advance = 0;  // pixels, synthetic bold included
  float x_offset = 0;
  float y_offset = 0;
  std::uint32_t cluster = 0;  // byte offset of the glyph's first character in the paragraph
  bool is_space = false;
  std::uint8_t level = 0;     // bidirectional level: even left to right, odd right to left
};

class TextShaper {
 public:
  static std::vector<ShapedGlyph> shape(Font& font, std::string_view paragraph, int size, FontStyle style);

  // The glyphs of one line (a slice of `shape`'s result, logical order) in drawing order, left
  // to right. Spaces at the end of the line are dropped first: they take no room there.
  static std::vector<ShapedGlyph> visual_order(std::vector<ShapedGlyph> line);
};

}  // namespace gr
