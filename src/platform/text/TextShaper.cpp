/*
 * Shapes a paragraph by decoding it into code points, giving each one a font, and passing each
 * stretch with the same font to HarfBuzz, whose glyphs are collected with metrics in pixels.
 */
#include "platform/text/TextShaper.h"

#include <hb.h>

#include <memory>

#include "platform/text/Utf8.h"

namespace gr {
namespace {
bool is_space(char32_t c) { return c == ' ' || c == 0x00A0 || c == '\t' || c == 0x3000; }
// Characters that belong with what comes before them rather than picking their own font.
bool joins_previous(char32_t c) {
  return (c >= 0x0300 && c <= 0x036F) || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F);
}
struct BufferDeleter {
  void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};
}  // namespace

std::vector<ShapedGlyph> TextShaper::shape(Font& font, std::string_view text, int size, FontStyle style) {
  std::vector<ShapedGlyph> out;
  if (text.empty()) return out;
  size = Font::clamp_size(size);
  const std::vector<CodePoint> cps = decode_utf8(text);
  std::vector<Font*> owner(cps.size());
  for (std::size_t i = 0; i < cps.size(); ++i) {
    const char32_t c = cps[i].value;
    // A space or mark stays with the font before it if that font has it, so it does not split the
    // run; the first character has no predecessor and goes to font_for().
    if (i > 0 && (is_space(c) || joins_previous(c)) && owner[i - 1]->has_character(c)) owner[i] = owner[i - 1];
    else owner[i] = &font.font_for(c);
  }
  std::unique_ptr<hb_buffer_t, BufferDeleter> buf(hb_buffer_create());
  std::size_t i = 0;
  while (i < cps.size()) {
    std::size_t j = i;
    while (j < cps.size() && owner[j] == owner[i]) ++j;
    Font& f = *owner[i];
    const std::uint32_t start = cps[i].offset;
    const std::uint32_t end = cps[j - 1].offset + cps[j - 1].length;
    hb_buffer_clear_contents(buf.get());
    // The whole text is passed with the run's range, so HarfBuzz sees the neighbouring characters
    // and its clusters are byte offsets into the paragraph, which the lookup in text below relies
    // on.
    hb_buffer_add_utf8(buf.get(), text.data(), static_cast<int>(text.size()), start, static_cast<int>(end - start));
    hb_buffer_guess_segment_properties(buf.get());
    hb_shape(f.face().hb_font_at(size), buf.get(), nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf.get(), &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf.get(), &n);
    const float extra = f.atlas(size, style).bold_extra();
    for (unsigned k = 0; k < n; ++k) {
      ShapedGlyph g;
      g.font = &f;
      g.glyph = info[k].codepoint;
      // Positions come in 1/64 pixel: 832 becomes 13.
      g.advance = pos[k].x_advance / 64.0f;
      // Glyphs with no advance, such as combining marks, get no bold widening and stay on their
      // base.
      if (g.advance > 0) g.advance += extra;
      g.x_offset = pos[k].x_offset / 64.0f;
      g.y_offset = pos[k].y_offset / 64.0f;
      g.cluster = info[k].cluster;
      const unsigned char c = static_cast<unsigned char>(text[g.cluster]);
      // Only the first byte is tested: U+00A0 starts with 0xC2 and does not count.
      g.is_space = c == ' ' || c == '\t';
      out.push_back(g);
    }
    i = j;
  }
  return out;
}

}  // namespace gr
