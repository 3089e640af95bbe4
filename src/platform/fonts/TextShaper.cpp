/*
 * Text is decoded into code points, and three arrays parallel to them hold each one's font, script
 * and direction level. `shape` cuts the text wherever any of the three changes, has HarfBuzz shape
 * each piece and appends the glyphs in text order. `visual_order` runs later, on one line at a
 * time, and relies on the level and space flag that `shape` stored in each glyph. Glyphs hold
 * plain pointers to their fonts, so the fonts must outlive them.
 */
#include "platform/fonts/TextShaper.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>
#include <memory>

#include "platform/fonts/Utf8.h"

namespace gr {
namespace {
// Used only to choose a font. The `is_space` flag of a glyph is narrower: it is set for ' ' and
// tab alone.
bool is_space(char32_t c) { return c == ' ' || c == 0x00A0 || c == '\t' || c == 0x3000; }
// Characters that belong with what comes before them rather than picking their own font.
bool joins_previous(char32_t c) {
  // Combining accents, the two zero-width joiners and the variation selectors. An "e" followed by
  // U+0301 has to stay in one run, or the accent could not be placed on its letter.
  return (c >= 0x0300 && c <= 0x036F) || c == 0x200D || c == 0x200C || (c >= 0xFE00 && c <= 0xFE0F);
}
struct BufferDeleter {
  void operator()(hb_buffer_t* b) const { hb_buffer_destroy(b); }
};

// Without this test a comma or a space between two Latin words would end the run and start
// another.
bool is_neutral_script(hb_script_t s) {
  return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

// Each character's script, with common and inherited characters taking the script before them
// (or, at the start, the first real script after them).
std::vector<hb_script_t> scripts_of(const std::vector<CodePoint>& cps) {
  hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
  std::vector<hb_script_t> out(cps.size(), HB_SCRIPT_COMMON);
  hb_script_t current = HB_SCRIPT_COMMON;
  for (std::size_t i = 0; i < cps.size(); ++i) {
    const hb_script_t s = hb_unicode_script(uf, cps[i].value);
    if (!is_neutral_script(s)) current = s;
    out[i] = is_neutral_script(s) ? current : s;
  }
  // Leading neutrals: the first real script.
  const auto first = std::find_if(out.begin(), out.end(), [](hb_script_t s) { return !is_neutral_script(s); });
  // When the text has no real script at all ("12 + 3"), `first` is the end and must not be read;
  // everything then stays common.
  if (first != out.end()) std::fill(out.begin(), first, *first);
  return out;
}

// The bidirectional level of each character (FriBidi, paragraph direction from the text).
std::vector<std::uint8_t> levels_of(const std::vector<CodePoint>& cps) {
  const auto n = static_cast<FriBidiStrIndex>(cps.size());
  std::vector<FriBidiChar> chars(cps.size());
  for (std::size_t i = 0; i < cps.size(); ++i) chars[i] = cps[i].value;
  std::vector<FriBidiCharType> types(cps.size());
  std::vector<FriBidiBracketType> brackets(cps.size());
  std::vector<FriBidiLevel> levels(cps.size());
  // The bracket types are worked out from the character types, so this call has to come first.
  fribidi_get_bidi_types(chars.data(), n, types.data());
  fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
  FriBidiParType direction = FRIBIDI_PAR_ON;
  std::vector<std::uint8_t> out(cps.size(), 0);
  if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()) == 0)
    return out;  // out of memory: everything left to right
  for (std::size_t i = 0; i < cps.size(); ++i) out[i] = static_cast<std::uint8_t>(levels[i]);
  return out;
}
}  // namespace

std::vector<ShapedGlyph> TextShaper::shape(Font& font, std::string_view text, int size, FontStyle style) {
  std::vector<ShapedGlyph> out;
  if (text.empty()) return out;
  // Clamped once here, so that the HarfBuzz font and the atlas below are asked for the same size.
  size = Font::clamp_size(size);
  const std::vector<CodePoint> cps = decode_utf8(text);
  if (cps.empty()) return out;
  std::vector<Font*> owner(cps.size());
  for (std::size_t i = 0; i < cps.size(); ++i) {
    const char32_t c = cps[i].value;
    // The previous font is kept only if it has the character; otherwise the fallback chain is
    // searched as for any other.
    if (i > 0 && (is_space(c) || joins_previous(c)) && owner[i - 1]->has_character(c)) owner[i] = owner[i - 1];
    else owner[i] = &font.font_for(c);
  }
  const std::vector<hb_script_t> script = scripts_of(cps);
  const std::vector<std::uint8_t> level = levels_of(cps);

  std::unique_ptr<hb_buffer_t, BufferDeleter> buf(hb_buffer_create());
  std::size_t i = 0;
  while (i < cps.size()) {
    std::size_t j = i;
    while (j < cps.size() && owner[j] == owner[i] && script[j] == script[i] && level[j] == level[i]) ++j;
    Font& f = *owner[i];
    const bool rtl = (level[i] & 1) != 0;
    const std::uint32_t start = cps[i].offset;
    const std::uint32_t end = cps[j - 1].offset + cps[j - 1].length;
    // Clearing also resets direction, script and language, so all three are set again for each
    // run.
    hb_buffer_clear_contents(buf.get());
    // The whole paragraph is passed with the run's byte range, so letters can join across a run's
    // edge and clusters count from the paragraph's start. In "aב" the second run has start 1 and
    // end 3: two bytes, one character.
    hb_buffer_add_utf8(buf.get(), text.data(), static_cast<int>(text.size()), start, static_cast<int>(end - start));
    hb_buffer_set_direction(buf.get(), rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buf.get(), script[i]);
    hb_buffer_set_language(buf.get(), hb_language_get_default());
    hb_shape(f.face().hb_font_at(size), buf.get(), nullptr, 0);
    unsigned n = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf.get(), &n);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf.get(), &n);
    const float extra = f.atlas(size, style).bold_extra();
    const std::size_t first = out.size();
    for (unsigned k = 0; k < n; ++k) {
      ShapedGlyph g;
      g.font = &f;
      g.glyph = info[k].codepoint;
      // Positions come in 1/64 pixel: 640 is 10 pixels.
      g.advance = pos[k].x_advance / 64.0f;
      // Glyphs without an advance, such as combining marks, get no bold extra, which would push
      // the next letter away.
      if (g.advance > 0) g.advance += extra;
      g.x_offset = pos[k].x_offset / 64.0f;
      g.y_offset = pos[k].y_offset / 64.0f;
      g.cluster = info[k].cluster;
      // A character of several bytes starts with a byte of 0x80 or more, so it is never taken for
      // a space here; a no-break space therefore stays unflagged.
      const unsigned char c = static_cast<unsigned char>(text[g.cluster]);
      g.is_space = c == ' ' || c == '\t';
      g.level = level[i];
      out.push_back(g);
    }
    // HarfBuzz gives a right-to-left run in drawing order; keep the text's order until the
    // line is known (visual_order turns it back).
    if (rtl) std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
    i = j;
  }
  return out;
}

std::vector<ShapedGlyph> TextShaper::visual_order(std::vector<ShapedGlyph> line) {
  while (!line.empty() && line.back().is_space) line.pop_back();
  if (line.empty()) return line;
  // With no odd level `lowest_odd` stays 255 and the loop below does not run: a purely
  // left-to-right line keeps its order.
  std::uint8_t highest = 0, lowest_odd = 255;
  for (const ShapedGlyph& g : line) {
    highest = std::max(highest, g.level);
    if (g.level & 1) lowest_odd = std::min(lowest_odd, g.level);
  }
  // From the highest level down to the lowest odd one, reverse every stretch at that level or
  // above.
  for (int lv = highest; lv >= lowest_odd && lv > 0; --lv) {
    // Glyphs A b c 1 2 d with levels 0 1 1 2 2 1: level 2 turns "1 2" into "2 1", then level 1
    // reverses "b c 2 1 d", giving A d 1 2 c b. The digits are reversed twice and so read
    // forwards.
    std::size_t k = 0;
    while (k < line.size()) {
      if (line[k].level < lv) {
        ++k;
        continue;
      }
      std::size_t e = k;
      while (e < line.size() && line[e].level >= lv) ++e;
      std::reverse(line.begin() + static_cast<std::ptrdiff_t>(k), line.begin() + static_cast<std::ptrdiff_t>(e));
      k = e;
    }
  }
  return line;
}

}  // namespace gr
