#pragma once
// The software renderer's one primitive: a transformed quad, filled from an RGBA picture, from a
// coverage picture tinted by a colour, or with a plain colour, sampled bilinearly (or nearest)
// and composited source-over (or replacing the target, for blits).
//
// Coverage rule (antialiased edges): each target pixel is weighted by the share of its square that
// the quad covers, in 1/256 steps: the box filter of each edge (exact along an edge, at any angle),
// the two axes' shares multiplied (close at corners). A pixel whose centre lies half a pixel or more
// inside every edge is wholly covered, so edges on pixel boundaries stay hard: a quad mapped onto
// whole pixels draws exactly the pixels whose centres lie in [x, x + width) × [y, y + height) of
// `rect`. A partly covered pixel takes its colour from the point of the quad nearest its centre
// and is drawn with that weight (source-over: the colour scaled; replace: mixed with the target).
// Both paths compute the weights with the same float arithmetic, so they weigh every pixel alike.
//
// Two paths:
//   draw            the fast path: one span a row, fixed-point sampling of premultiplied pixels,
//                   many pixels a vector step (per-processor kernels, RasterizerKernels.h),
//                   integer blending, and a texel-for-pixel copy when the quad maps 1:1 onto
//                   whole texels. It samples premultiplied pixels: give it
//                   `image_premultiplied` (or `image_opaque`) pictures, else it premultiplies a
//                   copy of the whole source first;
//   draw_reference  the plain path: every pixel of the bounding box in double precision.
// They agree exactly on which pixels are drawn and with what weight, and on every channel within `kTolerance` when
// colours are compared premultiplied (colour × alpha / 255), the measure that matters for
// what ends up on screen; straight colour channels of nearly transparent results may differ more.
//
// Dangers: sources must not alias the target (blit through a copy). Quads whose map is singular
// (a zero scale) draw nothing.
#include <optional>

#include "platform/engine/CpuPath.h"
#include "platform/render/AlphaBitmap.h"
#include "platform/render/Bitmap.h"
#include "platform/render/RenderValues.h"

namespace gr {

class Material;

struct QuadDraw {
  RectF rect;                              // the quad in its local units
  Affine2 to_target;                       // local units -> target pixels (y up)
  RectF uv{0, 0, 1, 1};                    // source area, normalised (0, 0 is the bottom-left)
  const Bitmap* image = nullptr;           // an RGBA source, or
  const AlphaBitmap* coverage = nullptr;   // a coverage source drawn in `tint`; neither: plain `tint`
  bool image_opaque = false;               // hint: every pixel of `image` has alpha 255
  bool image_premultiplied = false;        // `image` holds premultiplied colours (Texture::premultiplied)
  FilterMode filter = FilterMode::Bilinear;
  WrapMode wrap = WrapMode::Clamp;
  Color tint{1, 1, 1, 1};                  // multiplies the source (straight colour)
  BlendMode blend = BlendMode::SourceOver;
  const Material* material = nullptr;      // pixel program run on each colour before blending
  std::optional<RectI> clip;               // only these target pixels may change
};

class Rasterizer {
 public:
  // The fast path on this run's instruction-set path (cpu_path()), or on the one named (every
  // path draws the same bytes; tests and benchmarks run each one).
  static void draw(Bitmap& target, const QuadDraw& quad);
  static void draw(Bitmap& target, const QuadDraw& quad, CpuPath path);
  static void draw_reference(Bitmap& target, const QuadDraw& quad);

  // Largest difference per premultiplied channel between the two paths.
  static constexpr int kTolerance = 2;
};

}  // namespace gr
