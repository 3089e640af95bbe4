#pragma once
// The glyphs of one font face at one pixel size and style, drawn by FreeType into one coverage
// picture (AlphaBitmap, row 0 at the bottom) as they are first needed, packed on shelves.
//
// The atlas of a colour emoji font (FontFace::colour_bitmaps) holds pictures instead: each glyph's
// colour bitmap, scaled from the font's strike to the pixel size, in an RGBA picture (`colour()`,
// straight alpha, row 0 at the bottom), drawn in its own colours.
//
// The atlas is kWidth pixels wide and grows in height up to kMaxHeight; when a glyph no longer
// fits it is cleared and `generation()` goes up: every rectangle handed out before is stale, and
// text laid out against it must be laid out again. `content_version()` changes with every glyph
// drawn into the atlas and every reset (ContentVersion.h). Main thread only.
#include <cstdint>
#include <unordered_map>

#include "platform/fonts/TextTypes.h"
#include "platform/render/AlphaBitmap.h"
#include "platform/render/Bitmap.h"
#include "platform/render/ContentVersion.h"

namespace gr {

class FontFace;

struct GlyphEntry {
  RectI rect;                // where the glyph's coverage lies in the atlas; empty for blank glyphs
  int left = 0;              // from the pen position to the coverage's left edge, pixels
  int top = 0;               // from the baseline up to the coverage's top edge, pixels
};

class GlyphAtlas {
 public:
  static constexpr int kWidth = 1024;
  static constexpr int kInitialHeight = 128;
  static constexpr int kMaxHeight = 4096;

  GlyphAtlas(FontFace& face, int pixel_size, FontStyle style);

  const GlyphEntry* find(std::uint32_t glyph) const;
  // Draws the glyph into the atlas when it is not there yet.
  const GlyphEntry& ensure(std::uint32_t glyph);

  const AlphaBitmap& bitmap() const { return bitmap_; }
  // True for the atlas of a colour emoji font: its glyphs are in colour_bitmap().
  bool colour() const { return colour_; }
  const Bitmap& colour_bitmap() const { return colour_bitmap_; }
  std::size_t glyph_count() const { return entries_.size(); }
  std::uint64_t generation() const { return generation_; }
  const ContentVersion& content_version() const { return version_; }
  int pixel_size() const { return size_; }
  FontStyle style() const { return style_; }
  // Extra advance of synthetic bold, pixels (0 for the other styles).
  float bold_extra() const;

 private:
  bool place(int w, int h, RectI& out);
  void reset();
  void grow_to(int height);
  int height() const { return colour_ ? colour_bitmap_.height() : bitmap_.height(); }
  // Draws the colour bitmap FreeType loaded, scaled to the atlas's size; false when it has none.
  bool draw_colour_glyph(GlyphEntry& entry);

  FontFace& face_;
  int size_;
  FontStyle style_;
  bool colour_;
  AlphaBitmap bitmap_;
  Bitmap colour_bitmap_;
  std::unordered_map<std::uint32_t, GlyphEntry> entries_;
  int shelf_y_ = 0, shelf_h_ = 0, cursor_x_ = 0;
  std::uint64_t generation_ = 1;
  ContentVersion version_;
};

}  // namespace gr
