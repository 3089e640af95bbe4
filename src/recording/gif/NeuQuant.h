#pragma once
// The NeuQuant colour quantiser (Anthony Dekker, 1994): a one-dimensional self-organising network
// of 128 neurons learns the colours of a picture; after learning, each neuron is one palette colour.
//
// Use: construct over RGB bytes (top row first) or over a GifFrame as it is stored (RGBA, rows
// bottom-up; the same picture, read in place), call `process` once (learn, unbias, build the green
// index; returns the colour map), then map colours with `map` (one colour, the plain search) or
// `map_pixels` / `map_frame` (a whole picture, with exact memoisation of repeated colours; they give
// the index `map` gives for every pixel, ties included).
//
// Two ways to learn, which give the same network bit for bit: `Contest::Plain`, one neuron at a
// time exactly as published, and `Contest::Vector`, the per-processor kernels (NeuQuantKernels.h)
// of the instruction-set path given (by default the run's, platform/engine/CpuPath.h). `map_frame`
// uses that path's kernels too.
//
// Dangers: the constants below fix the output byte for byte; changing any of them changes every GIF
// the system writes. The picture must stay alive and unchanged until `process` returns; a frame's
// `Data` must hold exactly Width × Height colours (the encoder checks this before). All
// arithmetic is 32-bit integer as published (division truncates towards zero, right shifts of
// negative numbers are arithmetic), which C++20 guarantees.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/engine/CpuPath.h"
#include "recording/gif/GifFrame.h"
#include "recording/gif/NeuQuantKernels.h"

namespace gr {

class NeuQuant {
 public:
  static constexpr int kNetSize = 128;           // network size: colours in the palette
  static constexpr int kPrime1 = 499;            // sampling steps that rarely divide the size
  static constexpr int kPrime2 = 491;
  static constexpr int kPrime3 = 487;
  static constexpr int kPrime4 = 503;
  static constexpr int kMinPictureBytes = 3 * kPrime4;  // 1509
  static constexpr int kMaxNetPos = kNetSize - 1;
  static constexpr int kNetBiasShift = 4;        // colour values are kept scaled by 16
  static constexpr int kLearningCycles = 100;
  static constexpr int kIntBiasShift = 16;       // frequency and bias scale
  static constexpr int kIntBias = 1 << kIntBiasShift;
  static constexpr int kGammaShift = 10;
  static constexpr int kGamma = 1 << kGammaShift;
  static constexpr int kBetaShift = 10;
  static constexpr int kBeta = kIntBias >> kBetaShift;  // 64
  static constexpr int kBetaGamma = kIntBias << (kGammaShift - kBetaShift);  // 65536
  static constexpr int kInitRad = kNetSize >> 3;  // 16
  static constexpr int kRadiusBiasShift = 6;
  static constexpr int kRadiusBias = 1 << kRadiusBiasShift;
  static constexpr int kInitRadius = kInitRad * kRadiusBias;  // 1024
  static constexpr int kRadiusDec = 30;
  static constexpr int kAlphaBiasShift = 10;
  static constexpr int kInitAlpha = 1 << kAlphaBiasShift;
  static constexpr int kRadBiasShift = 8;
  static constexpr int kRadBias = 1 << kRadBiasShift;
  static constexpr int kAlphaRadBShift = kAlphaBiasShift + kRadBiasShift;  // 18
  static constexpr int kAlphaRadBias = 1 << kAlphaRadBShift;

  using ColourMap = std::array<std::uint8_t, 3 * kNetSize>;

  enum class Contest { Vector, Plain };

  // `pixels`: `byte_count` bytes, red, green, blue per pixel. `factor`: learn from every n-th
  // pixel, 1 (best, slowest) to 100; values outside are clamped. `path` must be one the processor
  // has.
  NeuQuant(const std::uint8_t* pixels, std::size_t byte_count, int factor,
           Contest contest = Contest::Vector, CpuPath path = cpu_path());
  // Learns from `frame` exactly as from its RGB bytes, top row first, without copying them.
  NeuQuant(const GifFrame& frame, int factor, Contest contest = Contest::Vector,
           CpuPath path = cpu_path());

  // Learns, unbiases and indexes the network; returns the palette (entry i = neuron i, RGB).
  ColourMap process();

  // The neuron nearest to the colour (sum of absolute differences; the published search that starts
  // at the green index). Valid after `process`.
  int map(int r, int g, int b) const;

  // Writes `map` of each of `count` RGB pixels to `indices`. Valid after `process`. `memo` is
  // working memory that may be kept between calls (its contents are reset here).
  void map_pixels(const std::uint8_t* rgb, std::size_t count, std::uint8_t* indices,
                  std::vector<std::uint32_t>& memo) const;
  void map_pixels(const std::uint8_t* rgb, std::size_t count, std::uint8_t* indices) const;
  // The same for every pixel of `frame`, written top row first (`Width` × `Height` indices), with
  // the kernels of this quantiser's path.
  void map_frame(const GifFrame& frame, std::uint8_t* indices, std::vector<std::uint32_t>& memo) const;

  // The sampling factor and byte step that learning uses for this picture.
  int sample_factor() const;
  int learning_step() const;
  CpuPath path() const { return path_; }

 private:
  int plain_contest(int r, int g, int b);
  void alter_single(int alpha, int i, int r, int g, int b);
  void alter_neighbours(int rad, int i, int r, int g, int b);
  void learn();
  void unbias();
  void build_index();
  neuquant::SortedNetwork sorted() const;

  const std::uint8_t* picture_ = nullptr;  // RGB bytes, or
  const GifFrame* frame_ = nullptr;        // a frame read in place
  std::size_t byte_count_;
  int sample_factor_;
  Contest contest_;
  CpuPath path_;
  const neuquant::NeuQuantKernels* kernels_;
  // The network of the plain contest, one array per component (scaled by 16), and the result of
  // either contest after learning.
  int red_[kNetSize] = {};
  int green_[kNetSize] = {};
  int blue_[kNetSize] = {};
  int freq_[kNetSize] = {};
  int bias_[kNetSize] = {};
  // The vector contest's network (neuquant::LearningNetwork): the components in 16 bits with room
  // below and above, the frequency less 509 (so 3 at the start). Aligned so that each vector load reads
  // within one cache line.
  static constexpr int kPadBelow = neuquant::kPadBelow;
  static constexpr int kPadAbove = neuquant::kPadAbove;
  alignas(64) short net_red_[kPadBelow + kNetSize + kPadAbove] = {};
  alignas(64) short net_green_[kPadBelow + kNetSize + kPadAbove] = {};
  alignas(64) short net_blue_[kPadBelow + kNetSize + kPadAbove] = {};
  alignas(64) unsigned short net_freq_[kNetSize] = {};
  int rad_power_[kInitRad] = {};
  // After learning: network_[i] = {red, green, blue, original neuron number}, sorted by green.
  int network_[kNetSize][4] = {};
  int net_index_[256] = {};
  // The sorted network again, one array per component, for the search over all neurons at once.
  alignas(64) short sorted_red_[kNetSize] = {};
  alignas(64) short sorted_green_[kNetSize] = {};
  alignas(64) short sorted_blue_[kNetSize] = {};
};

}  // namespace gr
