#pragma once
// A quality-first palette for one frame (`encode-gif --best`, `convert --best`, `record --gif
// --best`): the frame's 128 colours chosen to make the squared error of its pixels small, and each
// pixel mapped to its nearest palette colour, without dithering.
//
// How: the frame's colours are counted (its histogram: every distinct colour and how many pixels
// have it); NeuQuant's palette of the frame (at the encoder's sampling factor, or a coarser one
// that learns from about 12000 pixels of a large frame) is the start, and
// passes of k-means (Lloyd's algorithm) over the histogram refine it: each distinct colour goes to
// its nearest palette colour (squared distance in RGB, the lowest index among equals), then each
// palette colour becomes the rounded mean of the pixels that went to it. A palette colour that no
// pixel chose moves to the colour whose pixels are worst served (pixel count × squared distance),
// so no entry is wasted; a frame of at most 128 colours comes out exactly. Passes stop when no
// colour changes its palette colour, after at most kPasses. The pixels are mapped through the
// histogram to the final assignment, which is made against the final (rounded) palette.
//
// Deterministic: integer arithmetic only, and nothing depends on the thread or the processor's
// path beyond NeuQuant's start (which is the same on every path), so a frame gives the same
// palette and indices wherever it is encoded.
#include <cstdint>
#include <vector>

#include "recording/gif/GifFrame.h"
#include "recording/gif/NeuQuant.h"

namespace gr {

class BestPalette {
 public:
  static constexpr int kPasses = 8;

  // Working memory kept between frames by the thread that encodes them.
  struct Buffers {
    std::vector<std::uint64_t> table;  // colour key << 32 | distinct number (open addressing)
    std::vector<std::uint32_t> colours;  // distinct colours, 0xRRGGBB
    std::vector<std::uint32_t> counts;   // pixels of each
    std::vector<std::uint8_t> cluster;   // palette index of each
    std::vector<std::uint32_t> numbers;  // the distinct number of each pixel, as the frame stores them
  };

  // Writes `frame`'s width × height palette indices (top row first) to `indices` and returns the
  // palette. `sample_interval` is NeuQuant's sampling factor for the starting palette.
  static NeuQuant::ColourMap quantise(const GifFrame& frame, int sample_interval, Buffers& buffers,
                                      std::uint8_t* indices);
};

}  // namespace gr
