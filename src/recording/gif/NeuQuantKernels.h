#pragma once
// The per-processor kernels of NeuQuant's fast path: learning (the contest of each sample and the
// moves of the winner and its neighbours), the nearest-colour search over all neurons, and the
// memoised mapping of a frame. Each instruction-set path (platform/engine/CpuPath.h) has its own
// file, built for that path only and written at its register width: NeuQuantBaseline.cpp (SSE2,
// 128 bits), NeuQuantAvx2.cpp (256), NeuQuantAvx512.cpp (512). `neuquant_kernels` is the one
// dispatch point. Every path computes exactly what the published one-at-a-time algorithm does.
//
// Dangers: the files of the wider paths hold instructions the baseline processor lacks. They must
// define nothing that another file could share (no inline function of a header, no template of
// the standard library): the linker keeps one copy of such a function for the whole program, and
// it might be the one built for a wider path. So the types here are plain data, and each file keeps
// its code in an unnamed namespace and exports only its table.
#include <cstddef>
#include <cstdint>

#include "platform/engine/CpuPath.h"
#include "recording/gif/GifFrame.h"

namespace gr::neuquant {

constexpr int kNetSize = 128;
constexpr int kNetBiasShift = 4;
constexpr int kBeta = 64;
constexpr int kAlphaRadBShift = 18;
// The components of the learning network have room for this many neurons below and above it, which
// the moves may touch so that they need not clamp their blocks to the network (the contest never
// reads them). Below, it is a whole 64 bytes, so the network starts on a cache line.
constexpr int kPadBelow = 32;
constexpr int kPadAbove = 32;
// The step of a neuron by its distance d from the winner is the weight w at kWeightCentre + d:
// alpha × 256 at the centre, rad_power[|d|] for 0 < |d| < rad and 0 elsewhere, so that a block of
// neurons takes its steps in one load. A weight is at most 2^18 (alpha 1024 × 256); the tables hold
// it in two 16-bit parts, w = high × 2^16 + low, so that the moves multiply in 16-bit lanes.
constexpr int kWeightCentre = 64;
constexpr int kWeightCount = 2 * kWeightCentre;
// The colour memo of the mapping: 2^kMemoBits words of (colour << 8 | index), direct-mapped by a
// multiplicative hash; filled with ones, whose index byte 0xFF no neuron has, so an empty slot
// never matches (not even white).
constexpr int kMemoBits = 16;
constexpr std::uint32_t kMemoHash = 0x9E3779B1u;

// Where the learning samples are: byte position `pix` of the top-down RGB picture, which is pixel
// pix / 3, i.e. column `col` of row `row` counted from the top of a frame read in place (the
// kernels step through memory offsets without dividing and set the cursors again when they
// return). Two cursors walk it: one at the sample being learnt, one ahead of it that fetches
// samples before they are needed (each is a cache miss).
struct SampleCursor {
  std::size_t pix = 0, row = 0, col = 0;
};
struct SampleWalk {
  const std::uint8_t* picture;  // RGB bytes, or
  const Color32* frame;         // a frame's colours, rows bottom-up
  std::size_t width, height, length, step, step_rows, step_cols;
  SampleCursor at, ahead;
};

// The network being learnt: the components in 16 bits (within 0..4080), each array starting at
// neuron 0 with the room above around it, and the frequency less 509 (3..65027: it starts at 512,
// so at 3; NeuQuantLanes.h says why).
struct LearningNetwork {
  short* red;
  short* green;
  short* blue;
  unsigned short* freq;
  const unsigned short* weight_low;   // kWeightCount each, see kWeightCentre
  const unsigned short* weight_high;  // 0..4
  int rad;             // the radius of the moves (0: the winner alone)
};

// The learnt network sorted by green, for mapping colours.
struct SortedNetwork {
  const short* red;   // kNetSize each, 64-byte aligned
  const short* green;
  const short* blue;
  const int (*network)[4];  // {red, green, blue, neuron number}, sorted by green
  const int* net_index;     // 256 starting positions of the search, by green
};

struct NeuQuantKernels {
  // Learns from the next `count` samples of the walk with the same alpha and radius.
  void (*learn)(const LearningNetwork& net, SampleWalk& walk, std::size_t count);
  // The number of the neuron nearest to the colour, as the published search from the green index
  // finds it (ties included).
  int (*nearest)(const SortedNetwork& net, int r, int g, int b);
  // The nearest neuron's number for every pixel of a frame's colours (`width` × `height`, rows
  // bottom-up as a GifFrame keeps them), written top row first; `memo` is working memory of
  // 2^kMemoBits words, reset here.
  void (*map_frame)(const SortedNetwork& net, const Color32* colours, std::size_t width,
                    std::size_t height, std::uint8_t* indices, std::uint32_t* memo);
};

// The kernels of `path` (which the processor must have).
const NeuQuantKernels& neuquant_kernels(CpuPath path);

// Each path's table (defined in its file).
const NeuQuantKernels& baseline_kernels();
const NeuQuantKernels& avx2_kernels();
const NeuQuantKernels& avx512_kernels();

}  // namespace gr::neuquant
