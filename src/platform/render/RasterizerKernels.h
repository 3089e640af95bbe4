#pragma once
// The per-processor kernels of the rasterizer's fast path: bilinear sampling of a span of pixels
// (from a premultiplied picture or a coverage mask), the tint and coverage passes over a span,
// and source-over compositing of a span onto the target. Each instruction-set path
// (platform/engine/CpuPath.h) has its own file, built for that path only and written at its
// register width: RasterizerBaseline.cpp (SSE2, four pixels a step) and RasterizerAvx2.cpp (AVX2,
// eight). `rasterizer_kernels` is the one dispatch point; a processor with AVX-512 runs the AVX2
// kernels. Every path gives the same bytes: the single-pixel arithmetic of RasterizerPixels.h,
// many pixels at a time.
//
// Spans: `row` holds n packed premultiplied pixels (r in the low byte). Sampling takes 16.16 texel
// coordinates (fx, fy) of the first pixel and their step (dfx, dfy) a pixel; index 0 of the
// sampler arrays clamps at the source's edges, index 1 repeats it. A row buffer has room for
// kRowSlack pixels past any span in it: the passes over it take whole steps (the pixels past n
// are scratch), and a sampler told `spare` may fill its last step whole.
//
// Dangers: the files of the wider paths hold instructions the baseline processor lacks. They must
// define nothing that another file could share (no inline function of a header outside their
// unnamed namespace, no template of the standard library): the linker keeps one copy of such a
// function for the whole program, and it might be the one built for a wider path. So each file
// keeps its code in an unnamed namespace and exports only its table (the CTest
// `render_kernels_share_no_code` checks it).
#include <cstdint>

#include "platform/engine/CpuPath.h"
#include "platform/render/Bitmap.h"

namespace gr::raster {

constexpr int kRowSlack = 16;

using SamplePicture = void (*)(std::uint32_t* row, int n, bool spare, const Rgba8* picture, int sw, int sh,
                               std::int64_t fx, std::int64_t fy, std::int64_t dfx, std::int64_t dfy);
using SampleCoverage = void (*)(std::uint32_t* row, int n, bool spare, const std::uint8_t* mask, int sw, int sh,
                                std::int64_t fx, std::int64_t fy, std::int64_t dfx, std::int64_t dfy);

// The coverage rule's constants of a quad (Rasterizer.cpp: Coverage, EdgePair, EdgeProfile), as
// plain floats: the kernels compute each pixel's weight with the same float operations in the
// same order as the rasterizer's own `Coverage::weight`, so with the same results.
struct EdgeConstants {
  float lo, hi, to_pixels;
  float outer_lo, outer_hi;  // lo − reach, hi + reach
  float half, linear_half, inv_p, inv_2pq;
};
struct CoverageConstants {
  float inv_a, inv_b;  // the local coordinates' change a pixel along a row
  EdgeConstants x, y;
};

struct RasterizerKernels {
  SamplePicture sample_picture[2];    // clamp, repeat
  SampleCoverage sample_coverage[2];  // clamp, repeat
  // Every pixel of a row buffer × factor / 256 (factor 0..256), rounded.
  void (*tint_uniform)(std::uint32_t* row, int n, std::uint32_t factor);
  // Each channel by its own factor (0..256), rounded.
  void (*tint_channels)(std::uint32_t* row, int n, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a);
  // Coverage values (0..255) into `colour` at that coverage.
  void (*coverage_colour)(std::uint32_t* row, int n, std::uint32_t colour);
  // The coverage weights (0..256) of `weights_per_step` pixels from px of a row whose local
  // coordinates at x = 0 are (rx, ry), into out; returns a bit a pixel (the first in bit 0) for
  // those of nonzero weight in its low byte, and for those wholly covered (256) in the next.
  std::uint32_t (*coverage_weights)(const CoverageConstants& c, int px, float rx, float ry, std::uint16_t* out);
  int weights_per_step;
  // The weights of both ends of a row at once: four pixels from `left` into out[0..3] and four
  // from `right` into out[4..7]; the bits as coverage_weights gives them (the left four in bits
  // 0..3, the right four in 4..7, wholly covered ones 8 bits higher).
  std::uint32_t (*end_weights)(const CoverageConstants& c, int left, int right, float rx, float ry, std::uint16_t* out);
  // Source-over of the span (a row buffer's), each pixel first × its weight (0..256) / 256 when
  // `weights` is given, onto n target pixels (straight alpha; opaque ones take the fast way). The
  // pixels [whole_from, whole_to) have weight 256 (their weights hold 256; a step wholly among
  // them skips the multiply).
  void (*composite_over)(Rgba8* out, const std::uint32_t* row, const std::uint16_t* weights, int n, int whole_from,
                         int whole_to);
  // coverage_colour, then composite_over, in one pass: a coverage row buffer in `colour`.
  void (*coverage_over)(Rgba8* out, const std::uint32_t* coverage, const std::uint16_t* weights, int n, int whole_from,
                        int whole_to, std::uint32_t colour);
  // composite_over of n pixels of one colour, unweighted.
  void (*colour_over)(Rgba8* out, int n, std::uint32_t colour);
};

const RasterizerKernels& rasterizer_kernels(CpuPath path);

const RasterizerKernels& baseline_kernels();
const RasterizerKernels& avx2_kernels();

}  // namespace gr::raster
