#pragma once
// Working memory for encoding frames, kept between frames so that a run of frames allocates (and the
// system zeroes) it once, not once per frame: the RGB copy of the frame, the palette index of every
// pixel and the colour memo of the nearest-colour search. One set per thread that encodes; never
// shared between threads at the same time.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "recording/gif/BestPalette.h"

namespace gr {

struct EncodeBuffers {
  std::vector<std::uint8_t> pixels;    // RGB, top row first (plain path only)
  std::vector<std::uint8_t> indexed;   // one palette index per pixel
  std::vector<std::uint32_t> memo;     // nearest-colour memo (NeuQuant::map_frame)
  BestPalette::Buffers best;           // the histogram of GifEncoder::Path::Best
  // LZW output, room for the worst case; left uninitialised, since a frame writes only a small
  // part of it and clearing it all would cost more memory traffic than the compression itself.
  std::unique_ptr<std::uint8_t[]> compressed;
  std::size_t compressed_size = 0;
};

}  // namespace gr
