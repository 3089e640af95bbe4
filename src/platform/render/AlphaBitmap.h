#pragma once
// An 8-bit coverage picture (one byte a pixel, 0 transparent .. 255 opaque), rows packed, row 0 at
// the BOTTOM. Glyph atlases are alpha bitmaps; the rasterizer draws them tinted by a colour.
//
// Dangers: `row()` and `at()` do not check their arguments.
#include <cstdint>
#include <vector>

#include "platform/render/RenderValues.h"

namespace gr {

class AlphaBitmap {
 public:
  AlphaBitmap() = default;
  // Throws RenderError when a side is negative or the size is over TextureLimits.
  AlphaBitmap(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  bool empty() const { return width_ == 0 || height_ == 0; }

  std::uint8_t* row(int y) { return data_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_); }
  const std::uint8_t* row(int y) const {
    return data_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
  }
  std::uint8_t& at(int x, int y) { return row(y)[x]; }
  std::uint8_t at(int x, int y) const { return row(y)[x]; }

  // Grows to at least `height` rows, keeping the existing rows (new rows are 0).
  void grow_height(int height);
  void clear();

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> data_;
};

}  // namespace gr
