/*
 * Creates, grows and clears a byte-per-pixel picture, testing sizes before storage changes so that
 * width, height and data stay in step.
 */
#include "platform/render/AlphaBitmap.h"

#include <algorithm>

namespace gr {

AlphaBitmap::AlphaBitmap(int width, int height) {
  if (const std::string why = TextureLimits::check(width, height); !why.empty())
    throw RenderError("cannot make a " + std::to_string(width) + " × " + std::to_string(height) +
                      " coverage picture: " + why);
  width_ = width;
  height_ = height;
  data_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
}

void AlphaBitmap::grow_height(int height) {
  if (height <= height_) return;
  if (const std::string why = TextureLimits::check(width_, height); !why.empty())
    throw RenderError("cannot grow a coverage picture to " + std::to_string(width_) + " × " +
                      std::to_string(height) + ": " + why);
  // Rows are packed and the width stays, so new rows simply follow the old: 4 × 2 to 4 × 3 appends
  // bytes 8 to 11. The height follows last, so a failed allocation leaves the picture as it was.
  data_.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height), 0);
  height_ = height;
}

void AlphaBitmap::clear() { std::fill(data_.begin(), data_.end(), 0); }

}  // namespace gr
