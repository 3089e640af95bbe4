/*
 * Resolves each character to a font of the fallback chain and keeps one glyph atlas per size and
 * style in each font. Requests and cache queries both go through font_for and then atlas, so they
 * look in the same place for a given character. The default fallbacks are one list shared by all
 * fonts.
 */
#include "platform/text/Font.h"

#include "platform/text/Utf8.h"

namespace gr {
namespace {
// Built on first use, so it is ready even when called during the start-up of other static objects.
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

Font& Font::font_for(char32_t c) {
  if (has_character(c)) return *this;
  for (const auto& f : fallbacks)
    if (f && f->has_character(c)) return *f;
  // This font may itself be in the shared list; it was already asked above.
  for (const auto& f : defaults())
    if (f && f.get() != this && f->has_character(c)) return *f;
  return *this;
}

GlyphAtlas& Font::atlas(int size, FontStyle style) {
  size = clamp_size(size);
  // The clamped size is the key, so requests for 600 and 512 share one atlas.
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
    // Glyph indices belong to one font file, so the index must come from the same font as the
    // atlas.
    const std::uint32_t g = f.face_->glyph_index(cp.value);
    // Repeats count once: "aab" on an empty atlas adds 2 if both characters have glyphs of their
    // own.
    if (!a.find(g)) {
      a.ensure(g);
      ++added;
    }
  }
  return added;
}

// Draws no glyph, but atlas() creates the atlas if there was none yet, so this cannot be const.
bool Font::has_cached(char32_t c, int size, FontStyle style) {
  Font& f = font_for(c);
  return f.atlas(size, style).find(f.face_->glyph_index(c)) != nullptr;
}

}  // namespace gr
