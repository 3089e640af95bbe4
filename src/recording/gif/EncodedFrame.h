#pragma once
// One frame after quantising and compressing, ready to be written into a GIF: its size, its
// 128-colour palette and its LZW image data (minimum code size byte, sub-blocks, terminator).
//
// Producing it needs nothing but the frame and the sampling factor, so frames of one file can be
// encoded on several threads and then written in display order by one writer; the bytes are the same
// as when each frame is encoded and written in turn.
#include <cstdint>
#include <vector>

#include "recording/gif/NeuQuant.h"

namespace gr {

struct EncodedFrame {
  int width = 0;
  int height = 0;
  NeuQuant::ColourMap palette{};
  std::vector<std::uint8_t> image_data;
};

}  // namespace gr
