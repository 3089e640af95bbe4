/*
 * Rasterises glyphs on demand and packs them into one picture. A request goes through ensure,
 * which loads the outline, thickens or slants it for the style, renders it and asks place for room
 * on the current shelf. When place finds none, reset empties the picture and raises the
 * generation, and the glyph is tried once more. A glyph that cannot be drawn still gets an entry,
 * with an empty rectangle, so it is not attempted again until a reset.
 */
#include "platform/text/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>

#include "platform/text/FontFace.h"

namespace gr {
namespace {
constexpr int kPadding = 1;  // blank texels between glyphs, so bilinear sampling never bleeds
bool bold(FontStyle s) { return s == FontStyle::Bold || s == FontStyle::BoldAndItalic; }
bool italic(FontStyle s) { return s == FontStyle::Italic || s == FontStyle::BoldAndItalic; }
}  // namespace

GlyphAtlas::GlyphAtlas(FontFace& face, int pixel_size, FontStyle style)
    : face_(face), size_(pixel_size), style_(style), bitmap_(kWidth, kInitialHeight) {}

float GlyphAtlas::bold_extra() const { return bold(style_) ? static_cast<float>(size_) / 24.0f : 0.0f; }

const GlyphEntry* GlyphAtlas::find(std::uint32_t glyph) const {
  auto it = entries_.find(glyph);
  return it == entries_.end() ? nullptr : &it->second;
}

void GlyphAtlas::reset() {
  entries_.clear();
  bitmap_ = AlphaBitmap(kWidth, kInitialHeight);
  shelf_y_ = shelf_h_ = cursor_x_ = 0;
  ++generation_;
}

// Fills shelves from left to right and stacks them upwards, each as tall as its tallest padded
// glyph. With the cursor at 1000, a glyph 30 wide needs 1031 > 1024 and opens a new shelf. `out`
// is written only on success.
bool GlyphAtlas::place(int w, int h, RectI& out) {
  const int pw = w + kPadding, ph = h + kPadding;
  if (pw > kWidth || ph > kMaxHeight) return false;
  if (cursor_x_ + pw > kWidth) {  // next shelf
    shelf_y_ += shelf_h_;
    shelf_h_ = 0;
    cursor_x_ = 0;
  }
  if (shelf_y_ + ph > kMaxHeight) return false;
  // A shelf at 120 taking 20 rows needs 140, so 128 doubles to 256. Growth leaves the generation
  // alone: rectangles handed out earlier still count as current.
  int height = bitmap_.height();
  while (shelf_y_ + ph > height) height = std::min(kMaxHeight, height * 2);
  bitmap_.grow_height(height);
  out = {cursor_x_, shelf_y_, w, h};
  cursor_x_ += pw;
  shelf_h_ = std::max(shelf_h_, ph);
  return true;
}

const GlyphEntry& GlyphAtlas::ensure(std::uint32_t glyph) {
  if (auto it = entries_.find(glyph); it != entries_.end()) return it->second;
  GlyphEntry entry;
  FT_Face ft = face_.ft();
  // The face is shared with atlases of other sizes, so the size is set again before each load.
  face_.set_pixel_size(size_);
  // Light hinting keeps shapes close to the outlines, which HarfBuzz's unhinted advances assume.
  if (FT_Load_Glyph(ft, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) == 0 &&
      ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline* outline = &ft->glyph->outline;
    // Strength is in 1/64 pixel and agrees with bold_extra: size 30 gives 80, which is 1.25
    // pixels.
    if (bold(style_)) FT_Outline_Embolden(outline, static_cast<FT_Pos>(size_ * 64 / 24));
    if (italic(style_)) {
      FT_Matrix shear{0x10000, 0x366D, 0, 0x10000};  // x += 0.2126·y (12 degrees)
      FT_Outline_Transform(outline, &shear);
    }
    if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) == 0) {
      const FT_Bitmap& bm = ft->glyph->bitmap;
      const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
      entry.left = ft->glyph->bitmap_left;
      entry.top = ft->glyph->bitmap_top;
      if (w > 0 && h > 0 && bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
        RectI r;
        if (!place(w, h, r)) {
          // Full: start over. Text laid out against the old generation lays itself out again.
          reset();
          // On an emptied atlas this fails only for a glyph larger than the atlas itself, which is
          // then recorded as blank.
          if (!place(w, h, r)) r = {};
        }
        if (r.width > 0) {
          for (int y = 0; y < h; ++y) {
            const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
            std::copy(src, src + w, bitmap_.row(r.y + (h - 1 - y)) + r.x);  // FreeType rows run top-down
          }
          entry.rect = r;
        }
      }
    }
  }
  return entries_.emplace(glyph, entry).first->second;
}

}  // namespace gr
