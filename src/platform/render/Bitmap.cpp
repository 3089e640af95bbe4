/*
 * Allocates, fills and flips RGBA pictures whose rows are stored bottom-up. Both ways of making a
 * sized picture go through reset(), so the size check sits in one place. The two top-down
 * conversions mirror the row order for outside formats that begin with the top row.
 */
#include "platform/render/Bitmap.h"

#include <algorithm>
#include <cstring>

namespace gr {

Bitmap::Bitmap(int width, int height, Rgba8 fill) { reset(width, height, fill); }

void Bitmap::reset(int width, int height, Rgba8 fill) {
  if (const std::string why = TextureLimits::check(width, height); !why.empty())
    throw RenderError("cannot make a " + std::to_string(width) + " × " + std::to_string(height) + " picture: " + why);
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

void Bitmap::fill(Rgba8 colour) {
  // With four equal channels, as in 0,0,0,0 or 255,255,255,255, every byte of the picture is the
  // same and one memset does the work.
  if (colour.r == colour.g && colour.g == colour.b && colour.b == colour.a) {
    std::memset(static_cast<void*>(pixels_.data()), colour.r, pixels_.size() * 4);
    return;
  }
  // Word stores vectorise; stores of the four-byte struct do not.
  std::uint32_t word;
  std::memcpy(&word, &colour, 4);
  // A block of 256 ready pixels is copied again and again, the last copy cut to what is left: 600
  // pixels take copies of 256, 256 and 88.
  std::uint32_t line[256];
  std::fill(std::begin(line), std::end(line), word);
  std::uint8_t* out = reinterpret_cast<std::uint8_t*>(pixels_.data());
  std::size_t left = pixels_.size();
  while (left > 0) {
    const std::size_t n = std::min<std::size_t>(left, 256);
    std::memcpy(out, line, n * 4);
    out += n * 4;
    left -= n;
  }
}

void Bitmap::fill_rect(RectI area, Rgba8 colour) {
  const int x0 = std::max(area.x, 0), y0 = std::max(area.y, 0);
  // The ends in 64 bits: x + width of a rectangle "to the edge" (INT_MAX wide) overflows an int.
  const int x1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{area.x} + area.width, width_));
  const int y1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{area.y} + area.height, height_));
  // The max keeps the range from running backwards when the area misses the picture: x -5 and
  // width 3 give x0 = 0 and x1 = -2, which becomes the empty range 0 to 0.
  for (int y = y0; y < y1; ++y) std::fill(row(y) + x0, row(y) + std::max(x0, x1), colour);
}

std::vector<std::uint8_t> Bitmap::top_down_bytes() const {
  std::vector<std::uint8_t> out(pixels_.size() * 4);
  const std::size_t row_bytes = static_cast<std::size_t>(width_) * 4;
  for (int y = 0; y < height_; ++y)
    std::memcpy(out.data() + static_cast<std::size_t>(height_ - 1 - y) * row_bytes, row(y), row_bytes);
  return out;
}

Bitmap Bitmap::from_top_down(const std::uint8_t* rgba, int width, int height, std::size_t stride) {
  Bitmap out(width, height);
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  // A stride above width × 4 skips padding at the end of each source row; only the pixels are
  // copied. Of three rows, source row 0 lands in row 2.
  if (stride == 0) stride = row_bytes;
  for (int y = 0; y < height; ++y)
    std::memcpy(out.row(height - 1 - y), rgba + static_cast<std::size_t>(y) * stride, row_bytes);
  return out;
}

}  // namespace gr
