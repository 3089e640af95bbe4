#include <gtest/gtest.h>

#include "platform/render/Bitmap.h"

namespace gr {
namespace {

// Filling stores many pixels a step: sizes below, at and past a step's end, and colours of four
// equal bytes and of four different ones, each reach every pixel and nothing else changes.
TEST(Bitmap, FillReachesEveryPixelWhateverTheSize) {
  const Rgba8 colours[] = {{0x10, 0x14, 0x26, 0xFF}, {0x80, 0x80, 0x80, 0x80}, {1, 2, 3, 4}};
  const int sizes[][2] = {{1, 1}, {5, 3}, {16, 1}, {17, 1}, {7, 9}, {33, 2}};
  for (const Rgba8& c : colours) {
    for (const auto& size : sizes) {
      Bitmap b(size[0], size[1], {9, 9, 9, 9});
      b.fill(c);
      for (const Rgba8& p : b.pixels())
        ASSERT_TRUE(p.r == c.r && p.g == c.g && p.b == c.b && p.a == c.a) << size[0] << " x " << size[1];
    }
  }
}

}  // namespace
}  // namespace gr
