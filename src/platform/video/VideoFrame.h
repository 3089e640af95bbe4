#pragma once
// One decoded video picture: RGBA8, rows packed (`width * 4` bytes a row), top row first, and its
// presentation time in seconds from the start of the video.
#include <cstdint>
#include <vector>

namespace gr {

struct VideoFrame {
  int width = 0;
  int height = 0;
  double timestamp = 0.0;
  std::vector<std::uint8_t> pixels;
};

}  // namespace gr
