#pragma once
// One picture handed to the GIF encoder: its size and its RGBA pixels.
//
// `pixels` holds `width` × `height` colours, rows from the bottom of the image upwards (the order in
// which the engine reads a texture back), each row left to right. The encoder checks the size of
// `pixels` against `width` × `height` and refuses a frame that does not match.
#include <cstdint>
#include <vector>

namespace gr {

// A 32-bit colour: one byte each for red, green, blue and alpha, in that order in memory, so a
// buffer of raw RGBA bytes can be copied into `GifFrame::pixels` as it is.
struct Color32 {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  friend bool operator==(const Color32&, const Color32&) = default;
};
static_assert(sizeof(Color32) == 4, "Color32 must be four packed bytes");

struct GifFrame {
  int width = 0;
  int height = 0;
  std::vector<Color32> pixels;
};

}  // namespace gr
