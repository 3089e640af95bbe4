/*
 * Draws single glyphs with FreeType and packs them into one growing picture. ensure() is the way
 * in: it returns the stored entry, or loads the glyph, has place() reserve a rectangle, writes the
 * pixels there and stores the entry. When place() finds no room, reset() empties the picture and
 * raises the generation, so earlier entries and rectangles no longer hold. A glyph that cannot be
 * drawn is stored with an empty rectangle, so it is not loaded again until a reset.
 */
#include "platform/fonts/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>

#include "platform/fonts/FontFace.h"

namespace gr {
namespace {
constexpr int kPadding = 1;  // blank texels between glyphs, so bilinear sampling never bleeds
bool bold(FontStyle s) { return s == FontStyle::Bold || s == FontStyle::BoldAndItalic; }
bool italic(FontStyle s) { return s == FontStyle::Italic || s == FontStyle::BoldAndItalic; }
}  // namespace

// Only the picture in use gets its pixels; the other stays default-made. colour_ must stay
// declared before both pictures, because their initialisers read it.
GlyphAtlas::GlyphAtlas(FontFace& face, int pixel_size, FontStyle style)
    : face_(face),
      size_(pixel_size),
      style_(style),
      colour_(face.colour_bitmaps()),
      bitmap_(colour_ ? AlphaBitmap() : AlphaBitmap(kWidth, kInitialHeight)),
      colour_bitmap_(colour_ ? Bitmap(kWidth, kInitialHeight) : Bitmap()) {}

// Must match the emboldening in ensure(): at size 48 this gives 2 pixels, and 48 * 64 / 24 there
// gives 128 units of 1/64 pixel.
float GlyphAtlas::bold_extra() const { return bold(style_) ? static_cast<float>(size_) / 24.0f : 0.0f; }

const GlyphEntry* GlyphAtlas::find(std::uint32_t glyph) const {
  auto it = entries_.find(glyph);
  return it == entries_.end() ? nullptr : &it->second;
}

void GlyphAtlas::reset() {
  entries_.clear();
  if (colour_)
    colour_bitmap_ = Bitmap(kWidth, kInitialHeight);
  else
    bitmap_ = AlphaBitmap(kWidth, kInitialHeight);
  shelf_y_ = shelf_h_ = cursor_x_ = 0;
  ++generation_;
  version_.bump();
}

// Fills shelves from left to right; a shelf is as tall as its tallest glyph plus padding. Two 10 ×
// 12 glyphs in an empty atlas land at x 0 and x 11, on a shelf 13 high. A failed call may already
// have moved on to a new shelf, so callers reset before trying again; after that only a glyph
// larger than the whole atlas fails.
bool GlyphAtlas::place(int w, int h, RectI& out) {
  const int pw = w + kPadding, ph = h + kPadding;
  if (pw > kWidth || ph > kMaxHeight) return false;
  if (cursor_x_ + pw > kWidth) {  // next shelf
    shelf_y_ += shelf_h_;
    shelf_h_ = 0;
    cursor_x_ = 0;
  }
  if (shelf_y_ + ph > kMaxHeight) return false;
  // Doubling keeps the number of copies low: a need for 300 rows takes 128 to 512. The check above
  // ensures that the loop ends at kMaxHeight at the latest.
  int grown = height();
  while (shelf_y_ + ph > grown) grown = std::min(kMaxHeight, grown * 2);
  grow_to(grown);
  out = {cursor_x_, shelf_y_, w, h};
  cursor_x_ += pw;
  shelf_h_ = std::max(shelf_h_, ph);
  return true;
}

void GlyphAtlas::grow_to(int rows) {
  if (!colour_) {
    bitmap_.grow_height(rows);
    return;
  }
  if (rows <= colour_bitmap_.height()) return;
  Bitmap grown(kWidth, rows);
  // The width is unchanged, so old pixels keep their row and column and rectangles already handed
  // out stay valid.
  std::copy(colour_bitmap_.pixels().begin(), colour_bitmap_.pixels().end(), grown.pixels().begin());
  colour_bitmap_ = std::move(grown);
}

bool GlyphAtlas::draw_colour_glyph(GlyphEntry& entry) {
  FT_Face ft = face_.ft();
  const FT_Bitmap& bm = ft->glyph->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_BGRA || bm.width == 0 || bm.rows == 0) return false;
  const int sw = static_cast<int>(bm.width), sh = static_cast<int>(bm.rows);
  // With a strike of 128 and size 32 the scale is 0.25, so a 136 × 128 bitmap becomes 34 × 32. The
  // bearings below are scaled alike.
  const double scale = static_cast<double>(size_) / face_.strike_size();
  const int w = std::max(1, static_cast<int>(std::lround(sw * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(sh * scale)));
  entry.left = static_cast<int>(std::lround(ft->glyph->bitmap_left * scale));
  entry.top = static_cast<int>(std::lround(ft->glyph->bitmap_top * scale));
  RectI r;
  if (!place(w, h, r)) {
    reset();
    if (!place(w, h, r)) return false;
  }
  // Each target pixel averages the source area it covers (a box filter with partial edge
  // pixels), in premultiplied colour as FreeType gives it, then is stored with straight alpha.
  const double step_x = static_cast<double>(sw) / w, step_y = static_cast<double>(sh) / h;
  for (int ty = 0; ty < h; ++ty) {
    const double y0 = ty * step_y, y1 = y0 + step_y;
    Rgba8* out = colour_bitmap_.row(r.y + (h - 1 - ty)) + r.x;  // FreeType rows run top-down
    for (int tx = 0; tx < w; ++tx) {
      const double x0 = tx * step_x, x1 = x0 + step_x;
      double sum[4] = {0, 0, 0, 0}, area = 0;
      // Weights are the overlap of source and target pixels: shrinking 3 columns to 2 gives a step
      // of 1.5, so the first target takes column 0 whole and column 1 by half. The sh and sw
      // bounds stop rounding in y1 or x1 from reading past the bitmap.
      for (int sy = static_cast<int>(y0); sy < sh && sy < y1; ++sy) {
        const double wy = std::min<double>(sy + 1, y1) - std::max<double>(sy, y0);
        const unsigned char* row = bm.buffer + static_cast<std::ptrdiff_t>(sy) * bm.pitch;
        for (int sx = static_cast<int>(x0); sx < sw && sx < x1; ++sx) {
          const double wxy = wy * (std::min<double>(sx + 1, x1) - std::max<double>(sx, x0));
          const unsigned char* bgra = row + static_cast<std::ptrdiff_t>(sx) * 4;
          sum[0] += wxy * bgra[2];
          sum[1] += wxy * bgra[1];
          sum[2] += wxy * bgra[0];
          sum[3] += wxy * bgra[3];
          area += wxy;
        }
      }
      Rgba8 px{};
      if (area > 0 && sum[3] > 0) {
        const double a = sum[3] / area;
        // Divides the alpha back out: an average red of 64 under alpha 128 becomes 64 * 255 / 128,
        // rounded to 128. Fully transparent pixels skip this, as it would divide by zero.
        auto straight = [&](double premultiplied) {
          return static_cast<std::uint8_t>(std::clamp(std::lround(premultiplied / area * 255.0 / a), 0L, 255L));
        };
        px = {straight(sum[0]), straight(sum[1]), straight(sum[2]),
              static_cast<std::uint8_t>(std::clamp(std::lround(a), 0L, 255L))};
      }
      out[tx] = px;
    }
  }
  entry.rect = r;
  return true;
}

// The returned reference lasts until the next reset, which any later call for a new glyph may
// cause. The entry is stored only after drawing, since a reset on the way clears the map.
const GlyphEntry& GlyphAtlas::ensure(std::uint32_t glyph) {
  if (auto it = entries_.find(glyph); it != entries_.end()) return it->second;
  version_.bump();  // a glyph is drawn in, perhaps into new rows
  GlyphEntry entry;
  FT_Face ft = face_.ft();
  if (colour_) {
    if (FT_Load_Glyph(ft, glyph, FT_LOAD_COLOR) == 0) draw_colour_glyph(entry);
    return entries_.emplace(glyph, entry).first->second;
  }
  // Set before each load, because an FT_Face has one current size and an atlas of another size may
  // share the face.
  face_.set_pixel_size(size_);
  // Light hinting keeps shapes close to the outlines, which HarfBuzz's unhinted advances assume.
  if (FT_Load_Glyph(ft, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) == 0 &&
      ft->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
    FT_Outline* outline = &ft->glyph->outline;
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
