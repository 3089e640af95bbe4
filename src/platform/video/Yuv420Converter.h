#pragma once
// RGBA -> YUV 4:2:0 (I420: a Y plane at full size, then U and V at half width and half height),
// the form x264 takes. BT.601 coefficients, limited range (Y 16..235, U and V 16..240); each U and
// V sample is converted from the mean of its 2 × 2 block. The MP4 recorder converts every frame
// while it takes it over (the conversion is the hand-over copy) and tags the file with
// `kColorSpace` and `kColorRange`, which name exactly this matrix and range.
//
//   convert            libyuv's vectorised rows (SSSE3 / AVX2, picked at run time)
//   convert_reference  FFmpeg's swscale (bicubic chroma), for tests and benchmarks; with
//                      YuvMatrix::Bt601 the same matrix and range as `convert`
//   psnr               peak signal-to-noise ratio between two pictures, per plane and overall
//
// Sizes: width and height even and positive (the recorder refuses others); rows of `top_row` lie
// `row_step` bytes apart, top row first (a negative step walks a picture stored bottom row first).
#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "platform/engine/Result.h"

namespace gr {

struct Yuv420Planes {
  std::uint8_t* y = nullptr;
  std::uint8_t* u = nullptr;
  std::uint8_t* v = nullptr;
  int y_stride = 0;
  int chroma_stride = 0;

  // The three planes laid out one after the other in `bytes(width, height)` bytes at `data`.
  static Yuv420Planes packed(std::uint8_t* data, int width, int height);
  static std::size_t bytes(int width, int height);
};

enum class YuvMatrix { Bt601, Bt709 };

struct Yuv420Psnr {
  double y = 0, u = 0, v = 0;
  double all = 0;  // over every sample of the three planes; identical pictures give infinity
};

class Yuv420Converter {
 public:
  static constexpr AVColorSpace kColorSpace = AVCOL_SPC_SMPTE170M;  // BT.601 coefficients
  static constexpr AVColorRange kColorRange = AVCOL_RANGE_MPEG;     // limited range

  // Loads libyuv on the first call; its failure is the error, as is a size libyuv refuses.
  static Result<void> convert(const std::uint8_t* top_row, std::ptrdiff_t row_step, int width, int height,
                              const Yuv420Planes& out);
  static Result<void> convert_reference(const std::uint8_t* top_row, std::ptrdiff_t row_step, int width,
                                        int height, const Yuv420Planes& out, YuvMatrix matrix = YuvMatrix::Bt601);
  static Yuv420Psnr psnr(const Yuv420Planes& a, const Yuv420Planes& b, int width, int height);
};

}  // namespace gr
