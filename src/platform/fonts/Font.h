#pragma once
// A dynamic font: an outline font file whose glyphs are drawn into a glyph atlas per pixel size
// and style, ahead of time (`request_characters`, used by the glyph pre-cache) or on demand when
// text is laid out.
//
// Fallback fonts: a character this font lacks is taken from the first of `fallbacks`, then of the
// process-wide `default_fallbacks()` (the fonts of the app's font bundle, once loaded), then of
// the system's fonts for its script (SystemFonts.h), that has it (one level: the fallbacks' own
// fallbacks are not searched, so lists may refer to each other without loops). When none has it,
// this font's "missing glyph" box is drawn and a warning names the character (U+XXXX), once a run.
// Characters that draw nothing (controls, joiners, variation selectors) are never looked for.
// Pictographs (SystemFonts::prefers_colour) come from a colour emoji font of the chain, else the
// system's, before any plain glyph.
//
// Sizes are pixels, clamped to 1..kMaxSize. Main thread only.
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/engine/Value.h"
#include "platform/fonts/FontFace.h"
#include "platform/fonts/GlyphAtlas.h"

namespace gr {

class Font : public Asset {
 public:
  static constexpr int kMaxSize = 512;

  // Fails naming the file when it cannot be opened or is not an outline font.
  static Result<std::shared_ptr<Font>> load(const std::filesystem::path& file);
  // A font from bytes in memory, named `name`; fails with a message starting with `what` when
  // FreeType cannot read them.
  static Result<std::shared_ptr<Font>> from_bytes(std::vector<unsigned char> bytes, std::string name,
                                                  const std::string& what);

  std::string_view asset_kind() const override { return "font"; }
  const std::filesystem::path& file() const { return file_; }

  std::vector<std::shared_ptr<Font>> fallbacks;
  static void set_default_fallbacks(std::vector<std::shared_ptr<Font>> fonts);
  // Appends to the default fallbacks the fonts not there yet (null ones are skipped).
  static void add_default_fallbacks(const std::vector<std::shared_ptr<Font>>& fonts);
  static const std::vector<std::shared_ptr<Font>>& default_fallbacks();

  bool has_character(char32_t c) const { return face_->glyph_index(c) != 0; }
  // The font of the chain that draws `c` (this one when none has it).
  Font& font_for(char32_t c);

  // Draws every character of `text` (UTF-8) into the atlas of `size` and `style` of the font that
  // draws it; returns how many glyphs were new.
  int request_characters(std::string_view text, int size, FontStyle style);
  // Whether `c` is already in the atlas (of the font that draws it) at that size and style.
  bool has_cached(char32_t c, int size, FontStyle style);

  GlyphAtlas& atlas(int size, FontStyle style);
  FontFace& face() { return *face_; }
  LineMetrics metrics(int size) const { return face_->metrics(clamp_size(size)); }

  static int clamp_size(int size) { return size < 1 ? 1 : (size > kMaxSize ? kMaxSize : size); }

 private:
  std::filesystem::path file_;
  std::unique_ptr<FontFace> face_;
  std::map<std::pair<int, FontStyle>, std::unique_ptr<GlyphAtlas>> atlases_;
};

using FontPtr = std::shared_ptr<Font>;

}  // namespace gr
