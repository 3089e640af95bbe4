/*
 * Sizes, fills and converts pictures whose rows are stored bottom first. Construction goes through
 * reset(), where the size is checked before anything is allocated. The two conversions mirror the
 * row order, so that bytes with the top row first can be exchanged with other code.
 */
#include "platform/render/Bitmap.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace gr {

Bitmap::Bitmap(int width, int height, Rgba8 fill) { reset(width, height, fill); }

void Bitmap::reset(int width, int height, Rgba8 fill) {
  // Checked before any member changes, so a refused size leaves the old picture as it was.
  if (const std::string why = TextureLimits::check(width, height); !why.empty())
    throw RenderError("cannot make a " + std::to_string(width) + " × " + std::to_string(height) + " picture: " + why);
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
}

void Bitmap::fill(Rgba8 colour) {
  // Plain 16-byte stores of the colour, for every colour: quicker, on a camera's target, than
  // copying a line of the colour over and over.
  std::uint32_t word;
  // Copying the bytes keeps the channels in their memory order on any machine.
  std::memcpy(&word, &colour, 4);
  auto* out = reinterpret_cast<std::uint8_t*>(pixels_.data());
  const std::size_t n = pixels_.size();
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i four = _mm_set1_epi32(static_cast<int>(word));
  // `i` counts pixels, 16 of them (64 bytes) a round: of 35 pixels, 32 are written here and 3 by
  // the loop below, which does all the work without SSE2.
  for (; i + 16 <= n; i += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4 + 16), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4 + 32), four);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 4 + 48), four);
  }
#endif
  for (; i < n; ++i) std::memcpy(out + i * 4, &word, 4);
}

void Bitmap::fill_rect(RectI area, Rgba8 colour) {
  // Clips the near edges: x = -3 with width 5 fills columns 0 and 1.
  const int x0 = std::max(area.x, 0), y0 = std::max(area.y, 0);
  // The ends in 64 bits: x + width of a rectangle "to the edge" (INT_MAX wide) overflows an int.
  const int x1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{area.x} + area.width, width_));
  const int y1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{area.y} + area.height, height_));
  // The max makes the range empty when the area lies beside the picture: x = 12 in a picture 10
  // wide gives x0 = 12 and x1 = 10, and nothing is filled.
  for (int y = y0; y < y1; ++y) std::fill(row(y) + x0, row(y) + std::max(x0, x1), colour);
}

std::vector<std::uint8_t> Bitmap::top_down_bytes() const {
  std::vector<std::uint8_t> out(pixels_.size() * 4);
  const std::size_t row_bytes = static_cast<std::size_t>(width_) * 4;
  // With 3 rows, stored row 0 lands in output row 2.
  for (int y = 0; y < height_; ++y)
    std::memcpy(out.data() + static_cast<std::size_t>(height_ - 1 - y) * row_bytes, row(y), row_bytes);
  return out;
}

Bitmap Bitmap::from_top_down(const std::uint8_t* rgba, int width, int height, std::size_t stride) {
  Bitmap out(width, height);
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  if (stride == 0) stride = row_bytes;
  // The source advances by `stride` but only `row_bytes` are copied, so padding at a row's end is
  // skipped.
  for (int y = 0; y < height; ++y)
    std::memcpy(out.row(height - 1 - y), rgba + static_cast<std::size_t>(y) * stride, row_bytes);
  return out;
}

}  // namespace gr
