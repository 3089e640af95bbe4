/*
 * Routes each character to the font that can draw it and gets its glyph into that font's atlas.
 * Both request_characters and has_cached go through font_for first, so the atlas they touch may
 * belong to another font than the one asked. Atlases are made on first use and stay with their
 * font, while the default fallbacks and the record of characters already warned about are shared
 * by the whole process.
 */
#include "platform/fonts/Font.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "platform/engine/Log.h"
#include "platform/fonts/SystemFonts.h"
#include "platform/fonts/Utf8.h"

namespace gr {
namespace {

// Characters that draw nothing by design (controls, joiners, variation selectors, tags...): no
// font needs them and a font without them is no loss.
bool draws_nothing(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0xAD || c == 0x34F || c == 0x61C || c == 0x115F ||
         c == 0x1160 || c == 0x17B4 || c == 0x17B5 || (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0x3164 || (c >= 0xFE00 && c <= 0xFE0F) ||
         c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1BCA0 && c <= 0x1BCA3) ||
         (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

// Each character no font has is reported once per run.
void report_missing(char32_t c, const Font& font) {
  static std::unordered_set<char32_t> reported;
  // The set is keyed by the character alone, so a second font that also lacks it stays silent.
  if (!reported.insert(c).second) return;
  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
  Log::warning(std::string("no font has the character ") + code + " (the font '" + font.name +
               "', its fallbacks and the system's fonts lack it): it is drawn as a box");
}
std::vector<std::shared_ptr<Font>>& defaults() {
  static std::vector<std::shared_ptr<Font>> fonts;
  return fonts;
}
}  // namespace

Result<std::shared_ptr<Font>> Font::load(const std::filesystem::path& file) {
  auto opened = FontFace::open(file);
  if (!opened) return Error{opened.error()};
  auto f = std::make_shared<Font>();
  f->face_ = std::move(opened).value();
  f->file_ = file;
  f->name = file.stem().string();
  return f;
}

Result<std::shared_ptr<Font>> Font::from_bytes(std::vector<unsigned char> bytes, std::string name,
                                               const std::string& what) {
  auto opened = FontFace::from_bytes(std::move(bytes), what);
  if (!opened) return Error{opened.error()};
  auto f = std::make_shared<Font>();
  f->face_ = std::move(opened).value();
  f->name = std::move(name);
  return f;
}

void Font::set_default_fallbacks(std::vector<std::shared_ptr<Font>> fonts) { defaults() = std::move(fonts); }
const std::vector<std::shared_ptr<Font>>& Font::default_fallbacks() { return defaults(); }

void Font::add_default_fallbacks(const std::vector<std::shared_ptr<Font>>& fonts) {
  for (const auto& f : fonts)
    if (f && std::find(defaults().begin(), defaults().end(), f) == defaults().end()) defaults().push_back(f);
}

Font& Font::font_for(char32_t c) {
  // A font that is itself in colour skips this search. When no colour font has the pictograph, the
  // plain search below still runs and may give a plain glyph.
  if (SystemFonts::prefers_colour(c) && !face_->colour_bitmaps()) {
    // A pictograph is drawn in colour where a colour font of the chain, or the system's, has it.
    for (const auto* list : {&fallbacks, &defaults()})
      for (const auto& f : *list)
        if (f && f->face_->colour_bitmaps() && f->has_character(c)) return *f;
    if (Font* f = SystemFonts::colour_emoji_for(c)) return *f;
  }
  if (has_character(c)) return *this;
  for (const auto& f : fallbacks)
    if (f && f->has_character(c)) return *f;
  for (const auto& f : defaults())
    if (f && f.get() != this && f->has_character(c)) return *f;
  // Asked only after the chain, so a font that does have the character still gets it; here it ends
  // the search before a system lookup and a needless warning.
  if (draws_nothing(c)) return *this;
  if (Font* f = SystemFonts::font_for(c)) return *f;
  report_missing(c, *this);
  return *this;
}

GlyphAtlas& Font::atlas(int size, FontStyle style) {
  // Clamping before the lookup makes sizes out of range share one atlas: 600 and 512 both use the
  // key 512.
  size = clamp_size(size);
  auto& slot = atlases_[{size, style}];
  if (!slot) slot = std::make_unique<GlyphAtlas>(*face_, size, style);
  return *slot;
}

int Font::request_characters(std::string_view text, int size, FontStyle style) {
  int added = 0;
  for (const CodePoint& cp : decode_utf8(text)) {
    if (cp.value == '\n' || cp.value == '\r') continue;
    Font& f = font_for(cp.value);
    GlyphAtlas& a = f.atlas(size, style);
    // Glyph indices are private to a font, so the index must come from the face of f, not of this
    // font. Characters that no font has all map to index 0 and so count as one new glyph at most.
    const std::uint32_t g = f.face_->glyph_index(cp.value);
    if (!a.find(g)) {
      a.ensure(g);
      ++added;
    }
  }
  return added;
}

// Not a pure query: it makes an empty atlas when there is none for that size and style, and may
// log a missing character.
bool Font::has_cached(char32_t c, int size, FontStyle style) {
  Font& f = font_for(c);
  return f.atlas(size, style).find(f.face_->glyph_index(c)) != nullptr;
}

}  // namespace gr
