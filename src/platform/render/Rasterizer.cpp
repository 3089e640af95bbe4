#include "platform/render/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/render/Material.h"
#include "platform/render/RasterizerKernels.h"

// This file is compiled with -ffp-contract=off (see CMakeLists.txt): the coverage test must give
// the same float results in both paths, which fused multiply-adds in one of them would break.

namespace gr {
namespace {

// ---- shared set-up and coverage test -----------------------------------------------------------

// How much of a pixel's square a half-plane covers, from the signed distance (in pixels, positive
// inside) of the pixel centre to its edge: the box filter of the edge. Along the edge's normal the
// square's extent is the sum of two uniform spreads, p and q (the larger and the smaller component
// of the unit normal), so the covered share is linear while the edge crosses both of the square's
// sides and quadratic while it cuts a corner.
struct EdgeProfile {
  float half = 0.5f;         // (p + q) / 2: beyond it the pixel is wholly in or out
  float linear_half = 0.5f;  // (p - q) / 2: within it the share is linear
  float inv_p = 1;
  float inv_2pq = 0;

  static EdgeProfile for_normal(double nx, double ny) {
    const double len = std::hypot(nx, ny);
    const double p = std::max(std::abs(nx), std::abs(ny)) / len, q = std::min(std::abs(nx), std::abs(ny)) / len;
    EdgeProfile e;
    e.half = static_cast<float>((p + q) / 2);
    e.linear_half = static_cast<float>((p - q) / 2);
    e.inv_p = static_cast<float>(1 / p);
    e.inv_2pq = q > 0 ? static_cast<float>(1 / (2 * p * q)) : 0.0f;
    return e;
  }
  float share(float d) const {
    if (d >= half) return 1;
    if (d <= -half) return 0;
    if (d > linear_half) {
      const float r = half - d;
      return 1 - r * r * inv_2pq;
    }
    if (d < -linear_half) {
      const float r = half + d;
      return r * r * inv_2pq;
    }
    return 0.5f + d * inv_p;
  }
};

// One pair of opposite edges: the quad's local coordinate along one axis, lo <= u < hi.
struct EdgePair {
  float lo = 0, hi = 0;
  float to_pixels = 1;  // local units -> pixels across the edges
  float reach = 0;      // how far outside [lo, hi], in local units, a pixel's square still reaches
  EdgeProfile profile;

  // The share of a pixel whose centre has local coordinate u that lies between the two edges.
  float share(float u) const {
    const float s = profile.share((u - lo) * to_pixels) + profile.share((hi - u) * to_pixels) - 1;
    return s > 0 ? s : 0;
  }
};

// Coverage rule: each target pixel is weighted by the share of its square that the quad covers,
// in 1/256 steps (the two axes' shares multiplied: exact along edges, close at corners). Pixels
// whose centres lie a half pixel or more inside every edge are wholly covered, so quads whose
// edges fall on pixel boundaries keep hard, exact edges. Both paths compute it with these float
// operations, so they weight every pixel alike.
constexpr std::uint32_t kFullCoverage = 256;

struct Coverage {
  Affine2 inv;
  EdgePair x, y;
  float row_x(int py) const {
    const float cy = static_cast<float>(py) + 0.5f;
    return inv.c * cy + inv.e;
  }
  float row_y(int py) const {
    const float cy = static_cast<float>(py) + 0.5f;
    return inv.d * cy + inv.f;
  }
  std::uint32_t weight(int px, float rx, float ry) const {
    const float cx = static_cast<float>(px) + 0.5f;
    const float qx = inv.a * cx + rx;
    const float qy = inv.b * cx + ry;
    if (!(qx > x.lo - x.reach && qx < x.hi + x.reach && qy > y.lo - y.reach && qy < y.hi + y.reach)) return 0;
    const float share = x.share(qx) * y.share(qy);
    return static_cast<std::uint32_t>(share * 256.0f + 0.5f);
  }
};

struct Setup {
  Coverage cov;
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // pixel bounds to visit, half-open
  int sw = 1, sh = 1;                  // source size
  // Texel coordinates just inside the quad's edges: partly covered pixels whose centres lie outside
  // the quad sample at the nearest point inside it, never past its uv rectangle.
  double tx_min = 0, tx_max = 0, ty_min = 0, ty_max = 0;
  // Texel coordinates (texel centres at whole numbers) as affine functions of the pixel centre.
  double tx_a = 0, tx_c = 0, tx_e = 0;
  double ty_b = 0, ty_d = 0, ty_f = 0;
};

int clamp_to_int(double v, int lo, int hi) {
  if (!(v > lo)) return lo;  // also NaN
  if (v > hi) return hi;
  return static_cast<int>(v);
}

bool prepare(const Bitmap& target, const QuadDraw& q, Setup& s) {
  if (!(q.rect.width > 0) || !(q.rect.height > 0)) return false;
  const float det = q.to_target.determinant();
  if (det == 0 || !std::isfinite(det)) return false;
  if (q.image && q.image->empty()) return false;
  if (q.coverage && q.coverage->empty()) return false;
  if (target.empty()) return false;

  const Affine2& inv = s.cov.inv = q.to_target.inverse();
  // The local coordinate u = g · (pixel centre) + ...: a pixel's distance from an edge of u is the
  // difference in u over |g|.
  auto edges = [](float lo, float hi, double gx, double gy) {
    EdgePair e;
    e.lo = lo;
    e.hi = hi;
    const double g = std::hypot(gx, gy);
    e.to_pixels = static_cast<float>(1 / g);
    e.profile = EdgeProfile::for_normal(gx, gy);
    e.reach = static_cast<float>(e.profile.half * g);
    return e;
  };
  s.cov.x = edges(q.rect.x, q.rect.x + q.rect.width, inv.a, inv.c);
  s.cov.y = edges(q.rect.y, q.rect.y + q.rect.height, inv.b, inv.d);
  if (!std::isfinite(s.cov.x.to_pixels) || !std::isfinite(s.cov.y.to_pixels) || !std::isfinite(s.cov.x.reach) ||
      !std::isfinite(s.cov.y.reach)) {
    return false;
  }
  const float x1 = s.cov.x.hi, y1 = s.cov.y.hi;

  const Vec2 corners[4] = {q.to_target.apply({q.rect.x, q.rect.y}), q.to_target.apply({x1, q.rect.y}),
                           q.to_target.apply({q.rect.x, y1}), q.to_target.apply({x1, y1})};
  double min_x = corners[0].x, max_x = corners[0].x, min_y = corners[0].y, max_y = corners[0].y;
  for (const Vec2& c : corners) {
    min_x = std::min<double>(min_x, c.x);
    max_x = std::max<double>(max_x, c.x);
    min_y = std::min<double>(min_y, c.y);
    max_y = std::max<double>(max_y, c.y);
  }
  int cx0 = 0, cy0 = 0, cx1 = target.width(), cy1 = target.height();
  if (q.clip) {
    cx0 = std::max(cx0, q.clip->x);
    cy0 = std::max(cy0, q.clip->y);
    cx1 = static_cast<int>(std::min<std::int64_t>(cx1, std::int64_t{q.clip->x} + q.clip->width));  // no int overflow
    cy1 = static_cast<int>(std::min<std::int64_t>(cy1, std::int64_t{q.clip->y} + q.clip->height));
  }
  s.x0 = clamp_to_int(std::floor(min_x), cx0, cx1);
  s.x1 = clamp_to_int(std::ceil(max_x), cx0, cx1);
  s.y0 = clamp_to_int(std::floor(min_y), cy0, cy1);
  s.y1 = clamp_to_int(std::ceil(max_y), cy0, cy1);
  if (s.x0 >= s.x1 || s.y0 >= s.y1) return false;

  if (q.image) {
    s.sw = q.image->width();
    s.sh = q.image->height();
  } else if (q.coverage) {
    s.sw = q.coverage->width();
    s.sh = q.coverage->height();
  }
  // local -> texel: t = (local - rect.origin) / rect.size * uv.size * source + uv.origin * source - 0.5
  const double kx = static_cast<double>(q.uv.width) * s.sw / q.rect.width;
  const double ky = static_cast<double>(q.uv.height) * s.sh / q.rect.height;
  const double ox = static_cast<double>(q.uv.x) * s.sw - q.rect.x * kx - 0.5;
  const double oy = static_cast<double>(q.uv.y) * s.sh - q.rect.y * ky - 0.5;
  // A 1/256 texel inside the edges, so that point sampling at the far edge (which the quad does
  // not include) still names a texel of the quad.
  auto inside_edges = [](double t0, double t1, double& lo, double& hi) {
    constexpr double kInset = 1.0 / 256;
    lo = std::min(t0, t1) + kInset;
    hi = std::max(t0, t1) - kInset;
    if (!(lo <= hi)) lo = hi = (t0 + t1) / 2;
  };
  inside_edges(q.rect.x * kx + ox, x1 * kx + ox, s.tx_min, s.tx_max);
  inside_edges(q.rect.y * ky + oy, y1 * ky + oy, s.ty_min, s.ty_max);
  s.tx_a = kx * inv.a;
  s.tx_c = kx * inv.c;
  s.tx_e = kx * inv.e + ox;
  s.ty_b = ky * inv.b;
  s.ty_d = ky * inv.d;
  s.ty_f = ky * inv.f + oy;
  return true;
}

// A texel coordinate brought into a range where int and 16.16 fixed-point arithmetic are exact,
// naming the same texels: repeat keeps the position within the tile (and its fraction), clamp
// keeps it just outside the edge it passed. Scales near zero and far-off uv rectangles give
// coordinates of 1e12 texels and more; NaN gives texel 0.
inline double texel_in_range(double t, int n, WrapMode wrap) {
  if (!(t == t)) return 0;
  if (wrap == WrapMode::Repeat) {
    if (std::abs(t) < 1e9) return t;  // the callers' own wrapping handles these exactly
    const double r = t - std::floor(t / n) * n;
    return r >= 0 && r < n ? r : 0;
  }
  return std::clamp(t, -1.0, static_cast<double>(n));
}

// llround without the library call: the nearest integer, halves away from zero, for |v| < 2^62
// (the callers' values stay below 2^46). v minus its truncation is exact in double.
inline std::int64_t round_to_int64(double v) {
  const auto whole = static_cast<std::int64_t>(v);  // toward zero
  const double rest = v - static_cast<double>(whole);
  return whole + (rest >= 0.5) - (rest <= -0.5);
}

#include "platform/render/RasterizerPixels.h"

inline int wrap_index(int i, int n, WrapMode wrap) {
  return wrap == WrapMode::Repeat ? wrap_t<WrapMode::Repeat>(i, n) : wrap_t<WrapMode::Clamp>(i, n);
}

// ---- fast path ---------------------------------------------------------------------------------

std::uint32_t premultiply(Rgba8 c) {
  if (c.a == 255) return load32(&c);
  return pack(div255(c.r * c.a), div255(c.g * c.a), div255(c.b * c.a), c.a);
}

// The tint as factors 0..256 premultiplied by its alpha, and as a packed premultiplied colour.
struct Tint {
  std::uint32_t r, g, b, a;
  std::uint32_t colour;  // packed premultiplied, for plain and coverage sources
  bool identity, uniform;
};

Tint make_tint(Color t) {
  auto f = [](float v, float scale) {
    if (!(v > 0)) return 0u;
    if (v >= 1) return static_cast<std::uint32_t>(scale);
    return static_cast<std::uint32_t>(v * scale + 0.5f);
  };
  const float a = std::clamp(t.a, 0.0f, 1.0f);
  Tint out{f(t.r * a, 256), f(t.g * a, 256), f(t.b * a, 256), f(a, 256), 0, false, false};
  out.colour = pack(f(t.r * a, 255), f(t.g * a, 255), f(t.b * a, 255), f(a, 255));
  out.identity = out.r == 256 && out.g == 256 && out.b == 256 && out.a == 256;
  out.uniform = out.r == out.a && out.g == out.a && out.b == out.a;
  return out;
}

void replace(Rgba8& d, std::uint32_t s) {
  const std::uint32_t a = s >> 24;
  if (a == 0) {
    d = {0, 0, 0, 0};
  } else if (a == 255) {
    store32(&d, s);
  } else {
    auto un = [&](std::uint32_t c) { return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + a / 2) / a)); };
    d = {un(s & 0xFF), un((s >> 8) & 0xFF), un((s >> 16) & 0xFF), static_cast<std::uint8_t>(a)};
  }
}

std::uint32_t run_material(std::uint32_t p, const Material& m) {
  const std::uint32_t pa = p >> 24;
  Color c{0, 0, 0, pa / 255.0f};
  if (pa > 0) {
    c.r = std::min(1.0f, (p & 0xFF) / static_cast<float>(pa));
    c.g = std::min(1.0f, ((p >> 8) & 0xFF) / static_cast<float>(pa));
    c.b = std::min(1.0f, ((p >> 16) & 0xFF) / static_cast<float>(pa));
  }
  const Color o = m.run(c);
  const float a = std::clamp(o.a, 0.0f, 1.0f);
  auto ch = [a](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * a * 255.0f + 0.5f); };
  return pack(ch(o.r), ch(o.g), ch(o.b), static_cast<std::uint32_t>(a * 255.0f + 0.5f));
}

// A premultiplied copy of a source picture (the fast path samples premultiplied pixels).
Bitmap premultiplied_copy(const Bitmap& b) {
  Bitmap out(b.width(), b.height());
  const auto in = b.pixels();
  auto o = out.pixels();
  for (std::size_t i = 0; i < in.size(); ++i) store32(&o[i], premultiply(in[i]));
  return out;
}

// std::floor and std::ceil without the library call (which a baseline x86-64 build makes):
// exact, through the integer conversion, for the values a row's bounds take; others go to the
// library.
inline double floor_quick(double v) {
  if (!(v > -4.0e15 && v < 4.0e15)) return std::floor(v);
  const auto t = static_cast<double>(static_cast<std::int64_t>(v));
  return t > v ? t - 1 : t;
}
inline double ceil_quick(double v) {
  if (!(v > -4.0e15 && v < 4.0e15)) return std::ceil(v);
  const auto t = static_cast<double>(static_cast<std::int64_t>(v));
  return t < v ? t + 1 : t;
}

// The per-row bounds' constants of one pair of edges: where along the row a pixel's square
// still reaches between them.
struct RowLimit {
  double a = 0;          // the local coordinate's change a pixel along the row
  double per_pixel = 0;  // 1 / a (a's reciprocal rather than a division: its rounding is far below
                         // the pixel of widening)
  double v0 = 0, v1 = 0;
  static RowLimit of(double a, const EdgePair& e) {
    RowLimit r;
    r.a = a;
    r.per_pixel = a == 0 ? 0 : 1 / a;
    r.v0 = static_cast<double>(e.lo) - e.reach;
    r.v1 = static_cast<double>(e.hi) + e.reach;
    return r;
  }
};

raster::CoverageConstants coverage_constants(const Coverage& c) {
  auto edges = [](const EdgePair& e) {
    return raster::EdgeConstants{e.lo, e.hi, e.to_pixels, e.lo - e.reach, e.hi + e.reach, e.profile.half,
                                 e.profile.linear_half, e.profile.inv_p, e.profile.inv_2pq};
  };
  return {c.inv.a, c.inv.b, edges(c.x), edges(c.y)};
}

// The pixels of a row the quad covers at all, [lo, hi], and the wholly covered run [in_lo, in_hi]
// (empty, in_lo > in_hi, when no pixel is wholly covered); the weights of the others go into
// weights[px - lo]. The analytic bounds are widened by a pixel and then trimmed with the exact
// weight, so rounding in the bounds never changes the result.
bool scan_row(const raster::RasterizerKernels& kernels, const raster::CoverageConstants& constants, const Setup& s,
              const RowLimit& lx, const RowLimit& ly, float rx, float ry, std::uint16_t* weights, int& lo, int& hi,
              int& in_lo, int& in_hi) {
  double l = s.x0, h = s.x1 - 1;
  auto limit = [&](const RowLimit& e, double r) {
    if (e.a == 0) {
      if (!(r > e.v0 && r < e.v1)) h = l - 1;
      return;
    }
    double c0 = (e.v0 - r) * e.per_pixel, c1 = (e.v1 - r) * e.per_pixel;
    if (c0 > c1) std::swap(c0, c1);
    l = std::max(l, floor_quick(c0 - 0.5) - 1);
    h = std::min(h, ceil_quick(c1 - 0.5) + 1);
  };
  limit(lx, rx);
  limit(ly, ry);
  if (!(l <= h)) return false;
  const int first = static_cast<int>(l), last = static_cast<int>(h);
  const int step = kernels.weights_per_step;
  // `weights` has room for a step before index 0 and after the row: each step's weights are
  // stored whole, and those outside [lo, in_lo) or (in_hi, hi] are never read.
  auto valid = [](int count) { return count >= 32 ? ~0u : (1u << count) - 1; };  // the first `count` bits
  // The first four pixels and the last four come from one call: most rows show both of their
  // ends there (the first pixel of nonzero weight and the first wholly covered one among the four
  // from the left, the last ones among the four from the right). The scans below go on from them.
  bool found = false;
  int last_drawn = 0;
  in_lo = -1;
  int left_from = first, right_from = last;  // where the scans from each end go on
  std::uint16_t ends[8];
  std::uint32_t end_bits = 0;
  const bool both_ends = last - first >= 7;
  if (both_ends) {
    end_bits = kernels.end_weights(constants, first, last - 3, rx, ry, ends);
    const std::uint32_t drawn = end_bits & 0x0F, full = (end_bits >> 8) & 0x0F;
    if (drawn != 0) {
      found = true;
      lo = first + __builtin_ctz(drawn);
      std::memcpy(weights + (first - lo), ends, sizeof(std::uint16_t) * 4);
      if (full != 0) in_lo = first + __builtin_ctz(full);  // wholly covered pixels have nonzero weight
      else last_drawn = first + 31 - __builtin_clz(drawn);
    }
    left_from = first + 4;
  }
  // From the left: the first pixel of nonzero weight, then the first wholly covered one.
  for (int px = left_from; in_lo < 0 && px <= last; px += step) {
    std::uint16_t block[8];
    const std::uint32_t bits = kernels.coverage_weights(constants, px, rx, ry, block);
    std::uint32_t drawn = bits & 0xFF & valid(last - px + 1);
    if (!found) {
      if (drawn == 0) continue;
      found = true;
      lo = px + __builtin_ctz(drawn);
    }
    std::memcpy(weights + (px - lo), block, sizeof(std::uint16_t) * static_cast<std::size_t>(step));
    const std::uint32_t full = (bits >> 8) & drawn & ~valid(lo > px ? lo - px : 0);
    if (full != 0) {
      in_lo = px + __builtin_ctz(full);
      break;
    }
    if (drawn != 0) last_drawn = px + 31 - __builtin_clz(drawn);
  }
  if (!found) return false;
  if (in_lo < 0) {  // no wholly covered pixel: every weight up to the last one is in
    hi = in_hi = last_drawn;
    in_lo = hi + 1;
    return true;
  }
  // From the right: the last pixel of nonzero weight, then the last wholly covered one (in_lo at
  // the latest, which is wholly covered).
  found = false;
  if (both_ends && last - 3 > in_lo) {  // the last four, all past in_lo
    const std::uint32_t drawn = (end_bits >> 4) & 0x0F, full = (end_bits >> 12) & 0x0F;
    if (drawn != 0) {
      found = true;
      hi = last - 3 + 31 - __builtin_clz(drawn);
      std::memcpy(weights + (last - 3 - lo), ends + 4, sizeof(std::uint16_t) * 4);
      if (full != 0) {
        in_hi = last - 3 + 31 - __builtin_clz(full);
        return true;
      }
    }
    right_from = last - 4;
  }
  for (int end = right_from; end > in_lo; end -= step) {
    const int px = end - step + 1;
    std::uint16_t block[8];
    std::uint32_t bits = kernels.coverage_weights(constants, px, rx, ry, block);
    // Only the pixels past in_lo count.
    const std::uint32_t after = px > in_lo ? ~0u : ~valid(in_lo - px + 1);
    std::uint32_t drawn = bits & 0xFF & after & valid(step);
    if (!found) {
      if (drawn == 0) continue;
      found = true;
      hi = px + 31 - __builtin_clz(drawn);
    }
    std::memcpy(weights + (px - lo), block, sizeof(std::uint16_t) * static_cast<std::size_t>(step));
    const std::uint32_t full = (bits >> 8) & drawn & valid(hi - px + 1);
    if (full != 0) {
      in_hi = px + 31 - __builtin_clz(full);
      return true;
    }
  }
  if (!found) hi = in_lo;
  in_hi = in_lo;
  return true;
}

// The texel coordinates of a partly covered pixel: those of its centre, moved onto the quad when
// the centre lies outside it.
inline void clamp_to_quad(const Setup& s, double& tx, double& ty) {
  tx = std::clamp(tx, s.tx_min, s.tx_max);
  ty = std::clamp(ty, s.ty_min, s.ty_max);
}

// True when texel centres fall exactly on pixel centres with no scaling: then sampling reads
// whole texels and the copy loops below are exact for either filter.
bool maps_one_to_one(const Setup& s, int& off_x, int& off_y) {
  if (s.tx_a != 1 || s.tx_c != 0 || s.ty_b != 0 || s.ty_d != 1) return false;
  const double tx = s.tx_e + 0.5, ty = s.ty_f + 0.5;  // texel index of pixel 0
  if (std::floor(tx) != tx || std::floor(ty) != ty) return false;
  if (std::abs(tx) > 1e9 || std::abs(ty) > 1e9) return false;
  off_x = static_cast<int>(tx);
  off_y = static_cast<int>(ty);
  return true;
}

// Each span is drawn in two passes: the sources of its pixels are sampled into a row of packed
// words, then the row is composited onto the target. Keeping the passes apart keeps the sampling
// loop's state in registers (stores to the 8-bit target could alias anything) and lets the
// compositing loop be the same for every kind of source.

std::vector<std::uint32_t>& row_buffer(std::size_t n) {
  static thread_local std::vector<std::uint32_t> buf;
  if (buf.size() < n) buf.resize(n);
  return buf;
}

std::vector<std::uint16_t>& weight_buffer(std::size_t n) {
  static thread_local std::vector<std::uint16_t> buf;
  if (buf.size() < n) buf.resize(n);
  return buf;
}

using raster::RasterizerKernels;

void tint_row(const RasterizerKernels& kernels, std::uint32_t* row, int n, const Tint& t) {
  if (t.identity) return;
  if (t.uniform) return kernels.tint_uniform(row, n, t.a);
  kernels.tint_channels(row, n, t.r, t.g, t.b, t.a);
}

// True when a span's texel coordinates, from `t` stepping `step` a pixel for `n` pixels (and the
// step past the last one), stay where 16.16 fixed point and the int texel index are exact.
inline bool fixed_point_holds(double t, double step, int n) {
  constexpr double kLimit = 1 << 29;
  return std::abs(t) <= kLimit && std::abs(step) <= kLimit && std::abs(t + step * n) <= kLimit;
}

template <WrapMode W>
void draw_fast(const RasterizerKernels& kernels, Bitmap& target, const QuadDraw& q, const Setup& s, const Bitmap* image,
               const Tint& tint, BlendMode blend, const Material* material) {
  constexpr int kWrap = W == WrapMode::Repeat ? 1 : 0;
  int off_x = 0, off_y = 0;
  const bool copy = (image || q.coverage) && maps_one_to_one(s, off_x, off_y);
  const std::int64_t dfx = std::llround(s.tx_a * 65536.0), dfy = std::llround(s.ty_b * 65536.0);
  const auto width = static_cast<std::size_t>(target.width());
  std::uint32_t* row = row_buffer(width + raster::kRowSlack).data();
  std::uint16_t* weights = weight_buffer(width + 24).data() + 8;
  const int sw = s.sw, sh = s.sh;
  // An opaque picture drawn untinted, source-over: its wholly covered pixels are opaque, and
  // source-over of an opaque pixel is that pixel, so they are sampled straight into the target;
  // only the partly covered ones go through the row and the compositing.
  // An opaque plain colour, source-over, likewise: its wholly covered pixels are that colour.
  const bool plain = !image && !q.coverage;
  const bool direct = ((image && q.image_opaque && tint.identity) || (plain && (tint.colour >> 24) == 255)) && !material &&
                      blend == BlendMode::SourceOver;
  // A translucent plain colour, source-over: its wholly covered pixels take the colour straight
  // from a register, not from a row of it.
  const bool colour_run = plain && !direct && !material && blend == BlendMode::SourceOver;
  // `count` pixels from 16.16 texel coordinates (fx, fy), stepping (sx, sy) a pixel.
  auto sample = [&](std::uint32_t* dst, int count, std::int64_t fx, std::int64_t fy, std::int64_t sx, std::int64_t sy) {
    if (q.filter == FilterMode::Point) {
      for (int i = 0; i < count; ++i) {
        const int ix = wrap_t<W>(static_cast<int>((fx + sx * i + 32768) >> 16), sw);
        const int iy = wrap_t<W>(static_cast<int>((fy + sy * i + 32768) >> 16), sh);
        dst[i] = image ? load32(image->row(iy) + ix) : q.coverage->at(ix, iy);
      }
    } else if (image) {
      kernels.sample_picture[kWrap](dst, count, !direct, image->row(0), sw, sh, fx, fy, sx, sy);
    } else {
      kernels.sample_coverage[kWrap](dst, count, true, q.coverage->row(0), sw, sh, fx, fy, sx, sy);
    }
  };
  // One pixel at exact texel coordinates, brought into range the way the reference path does it.
  // (Straight to the single-pixel arithmetic: the edges of every row come here, a few pixels at
  // a time, too few for the kernels.)
  auto sample_one = [&](std::uint32_t* dst, double tx, double ty) __attribute__((always_inline)) {
    const double ux = texel_in_range(tx, sw, W), uy = texel_in_range(ty, sh, W);
    const std::int64_t fx = round_to_int64(ux * 65536.0), fy = round_to_int64(uy * 65536.0);
    if (q.filter == FilterMode::Point) sample(dst, 1, fx, fy, 0, 0);
    else if (image) *dst = bilinear_packed<W>(image->row(0), sw, sh, fx, fy);
    else *dst = bilinear_coverage<W>(q.coverage->row(0), fx, fy, sw, sh);
  };
  // Partly covered pixels sampled bilinearly take both axes' texel coordinates in one pair of
  // double lanes (x low, y high) where those lanes' 16.16 conversion holds them exactly:
  // coefficients far from overflowing and, for repeat, every coordinate within ±2^15 texels
  // (texel_in_range then leaves it as it is); clamp brings them into [−1, size] itself.
  auto bounded = [](double v, double limit) { return std::abs(v) < limit; };  // false for NaN
  const double range = W == WrapMode::Repeat ? 32767 : 1e12;
  const bool edge_lanes = q.filter == FilterMode::Bilinear && !plain && sw < 32768 && sh < 32768 &&
                          bounded(s.tx_a, 1e6) && bounded(s.tx_c, 1e6) && bounded(s.ty_b, 1e6) &&
                          bounded(s.ty_d, 1e6) && bounded(s.tx_e, 1e12) && bounded(s.ty_f, 1e12) &&
                          bounded(s.tx_min, range) && bounded(s.tx_max, range) && bounded(s.ty_min, range) &&
                          bounded(s.ty_max, range);
#if defined(__SSE2__)
  // Their constants, x in the low lane and y in the high one.
  const __m128d lane_a = _mm_setr_pd(s.tx_a, s.ty_b), lane_c = _mm_setr_pd(s.tx_c, s.ty_d);
  const __m128d lane_e = _mm_setr_pd(s.tx_e, s.ty_f);
  const __m128d lowest = _mm_setr_pd(s.tx_min, s.ty_min), highest = _mm_setr_pd(s.tx_max, s.ty_max);
  const __m128d low = W == WrapMode::Clamp ? _mm_set1_pd(-1.0) : lowest;
  const __m128d high = W == WrapMode::Clamp ? _mm_setr_pd(sw, sh) : highest;
#endif
  const RowLimit limit_x = RowLimit::of(s.cov.inv.a, s.cov.x), limit_y = RowLimit::of(s.cov.inv.b, s.cov.y);
  const raster::CoverageConstants constants = coverage_constants(s.cov);
  for (int py = s.y0; py < s.y1; ++py) {
    const float rx = s.cov.row_x(py), ry = s.cov.row_y(py);
    int lo, hi, in_lo, in_hi;
    if (!scan_row(kernels, constants, s, limit_x, limit_y, rx, ry, weights, lo, hi, in_lo, in_hi)) continue;
    const int n = hi - lo + 1;
    const int m = in_hi - in_lo + 1;
    Rgba8* out = target.row(py) + lo;
    std::uint32_t* inner = direct && m > 0 ? reinterpret_cast<std::uint32_t*>(out + (in_lo - lo)) : row + (in_lo - lo);
    const double cy = py + 0.5;
    bool coverage_row = false;
    if (plain) {
      if (direct && m > 0) {
        std::fill(row, row + (in_lo - lo), tint.colour);
        std::fill(inner, inner + m, tint.colour);
        std::fill(row + (in_hi - lo + 1), row + n, tint.colour);
      } else if (colour_run && m > 0) {  // the wholly covered run is composited from the colour itself
        std::fill(row, row + (in_lo - lo), tint.colour);
        std::fill(row + (in_hi - lo + 1), row + n, tint.colour);
      } else {
        std::fill(row, row + n, tint.colour);
      }
    } else {
      if (m <= 0) {
        // nothing wholly covered
      } else if (copy) {
        const int sy = wrap_t<W>(py + off_y, sh);
        const int sx = in_lo + off_x;
        if (image) {
          const Rgba8* src = image->row(sy);
          if (W == WrapMode::Clamp && sx >= 0 && sx + m <= sw) {
            std::memcpy(inner, src + sx, static_cast<std::size_t>(m) * 4);
          } else {
            for (int i = 0; i < m; ++i) inner[i] = load32(src + wrap_t<W>(sx + i, sw));
          }
        } else {
          const std::uint8_t* src = q.coverage->row(sy);
          if (W == WrapMode::Clamp && sx >= 0 && sx + m <= sw) {
            for (int i = 0; i < m; ++i) inner[i] = src[sx + i];
          } else {
            for (int i = 0; i < m; ++i) inner[i] = src[wrap_t<W>(sx + i, sw)];
          }
        }
      } else {
        const double cx = in_lo + 0.5;
        const double tx = s.tx_a * cx + s.tx_c * cy + s.tx_e, ty = s.ty_b * cx + s.ty_d * cy + s.ty_f;
        if (fixed_point_holds(tx, s.tx_a, m) && fixed_point_holds(ty, s.ty_b, m)) {
          sample(inner, m, round_to_int64(tx * 65536.0), round_to_int64(ty * 65536.0), dfx, dfy);
        } else {
          // Texel coordinates beyond the fixed-point range: each pixel on its own.
          for (int i = 0; i < m; ++i) {
            const double px = in_lo + i + 0.5;
            sample_one(inner + i, s.tx_a * px + s.tx_c * cy + s.tx_e, s.ty_b * px + s.ty_d * cy + s.ty_f);
          }
        }
      }
      // The partly covered pixels, each from the nearest point of the quad to its centre.
      // (Runs of a few pixels, as at the sides of most rows, are quicker one at a time: the
      // kernels' lanes pay the whole arithmetic's latency before the first sample.)
      auto edge_run = [&](int from, int count) __attribute__((always_inline)) {
#if defined(__SSE2__)
        if (edge_lanes) {
          // sample_one's arithmetic in the two lanes: max(lowest, t) then min(highest, ·) is
          // std::clamp for every finite t (on equal operands both give their second, so either
          // zero's sign too); the rounding is round_to_int64's.
          const __m128d c_cy = _mm_mul_pd(lane_c, _mm_set1_pd(cy));
          const __m128d scale = _mm_set1_pd(65536.0), one = _mm_set1_pd(1.0);
          const __m128d half = _mm_set1_pd(0.5), minus_half = _mm_set1_pd(-0.5);
          for (int px = from; px < from + count; ++px) {
            __m128d t = _mm_add_pd(_mm_add_pd(_mm_mul_pd(lane_a, _mm_set1_pd(px + 0.5)), c_cy), lane_e);
            t = _mm_min_pd(highest, _mm_max_pd(lowest, t));  // clamp_to_quad
            t = _mm_min_pd(high, _mm_max_pd(low, t));        // texel_in_range
            const __m128d v = _mm_mul_pd(t, scale);
            const __m128d whole = _mm_cvtepi32_pd(_mm_cvttpd_epi32(v));  // toward zero: |v| < 2^31
            const __m128d rest = _mm_sub_pd(v, whole);
            const __m128d up = _mm_and_pd(_mm_cmpge_pd(rest, half), one);
            const __m128d down = _mm_and_pd(_mm_cmple_pd(rest, minus_half), one);
            const __m128i f = _mm_cvttpd_epi32(_mm_sub_pd(_mm_add_pd(whole, up), down));
            const std::int32_t fx = _mm_cvtsi128_si32(f), fy = _mm_cvtsi128_si32(_mm_srli_si128(f, 4));
            row[px - lo] = image ? bilinear_packed<W>(image->row(0), sw, sh, fx, fy)
                                 : bilinear_coverage<W>(q.coverage->row(0), fx, fy, sw, sh);
          }
          return;
        }
#endif
        for (int px = from; px < from + count; ++px) {
          const double cx = px + 0.5;
          double tx = s.tx_a * cx + s.tx_c * cy + s.tx_e, ty = s.ty_b * cx + s.ty_d * cy + s.ty_f;
          clamp_to_quad(s, tx, ty);
          sample_one(row + (px - lo), tx, ty);
        }
      };
      if (m > 0) {
        edge_run(lo, in_lo - lo);
        edge_run(in_hi + 1, hi - in_hi);
      } else {
        edge_run(lo, n);
      }
      if (direct) {
        // untinted: nothing to do
      } else if (image) {
        tint_row(kernels, row, n, tint);
      } else if (material || blend != BlendMode::SourceOver) {
        kernels.coverage_colour(row, n, tint.colour);
      } else {
        coverage_row = true;  // coloured as it is composited
      }
    }
    if (material) {
      for (int i = 0; i < n; ++i) row[i] = run_material(row[i], *material);
    }
    // Weigh the partly covered pixels: source-over scales the colour (as it composites), a blit
    // mixes it with what stands in the target.
    const int before = in_lo - lo, after = in_hi - lo + 1;  // the partly covered ends: [0, before), [after, n)
    if (blend == BlendMode::SourceOver) {
      if (coverage_row) {
        if (m > 0) std::fill(weights + before, weights + after, static_cast<std::uint16_t>(kFullCoverage));
        kernels.coverage_over(out, row, weights, n, before, m > 0 ? after : before, tint.colour);
      } else if (m <= 0) {
        kernels.composite_over(out, row, weights, n, 0, 0);
      } else if (direct) {
        kernels.composite_over(out, row, weights, before, 0, 0);
        kernels.composite_over(out + after, row + after, weights + after, n - after, 0, 0);
      } else if (colour_run) {
        kernels.composite_over(out, row, weights, before, 0, 0);
        kernels.colour_over(out + before, m, tint.colour);
        kernels.composite_over(out + after, row + after, weights + after, n - after, 0, 0);
      } else if (n <= 64) {
        std::fill(weights + before, weights + after, static_cast<std::uint16_t>(kFullCoverage));
        kernels.composite_over(out, row, weights, n, before, after);
      } else {
        kernels.composite_over(out, row, weights, before, 0, 0);
        kernels.composite_over(out + before, row + before, nullptr, m, 0, 0);
        kernels.composite_over(out + after, row + after, weights + after, n - after, 0, 0);
      }
    } else {
      for (int i = 0; i < n; ++i) {
        if (i == before && m > 0) i = after;
        if (i >= n) break;
        row[i] = lerp_packed(premultiply(out[i]), row[i], weights[i]);
      }
      for (int i = 0; i < n; ++i) replace(out[i], row[i]);
    }
  }
}

}  // namespace

void Rasterizer::draw(Bitmap& target, const QuadDraw& q) { draw(target, q, cpu_path()); }

void Rasterizer::draw(Bitmap& target, const QuadDraw& q, CpuPath path) {
  const RasterizerKernels& kernels = raster::rasterizer_kernels(path);
  Setup s;
  if (!prepare(target, q, s)) return;
  const Tint tint = make_tint(q.tint);
  const Material* mat = (q.material && q.material->shader().has_program()) ? q.material : nullptr;
  if (tint.a == 0 && q.blend == BlendMode::SourceOver && !mat) return;
  const Bitmap* image = q.image;
  Bitmap premultiplied;
  if (image && !q.image_premultiplied && !q.image_opaque) {
    premultiplied = premultiplied_copy(*image);
    image = &premultiplied;
  }
  if (q.wrap == WrapMode::Repeat) draw_fast<WrapMode::Repeat>(kernels, target, q, s, image, tint, q.blend, mat);
  else draw_fast<WrapMode::Clamp>(kernels, target, q, s, image, tint, q.blend, mat);
}

// ---- reference path ----------------------------------------------------------------------------

namespace {

struct PremD {
  double r, g, b, a;  // premultiplied, 0..1
};

PremD texel_d(const QuadDraw& q, int x, int y) {
  if (q.image) {
    const Rgba8 c = q.image->at(x, y);
    const double a = c.a / 255.0;
    if (q.image_premultiplied) return {c.r / 255.0, c.g / 255.0, c.b / 255.0, a};
    return {c.r / 255.0 * a, c.g / 255.0 * a, c.b / 255.0 * a, a};
  }
  const double a = q.coverage->at(x, y) / 255.0;
  return {a, a, a, a};  // white at that coverage; the tint colours it
}

PremD sample_d(const QuadDraw& q, const Setup& s, double tx, double ty) {
  if (!q.image && !q.coverage) return {1, 1, 1, 1};
  tx = texel_in_range(tx, s.sw, q.wrap);
  ty = texel_in_range(ty, s.sh, q.wrap);
  if (q.filter == FilterMode::Point) {
    return texel_d(q, wrap_index(static_cast<int>(std::floor(tx + 0.5)), s.sw, q.wrap),
                   wrap_index(static_cast<int>(std::floor(ty + 0.5)), s.sh, q.wrap));
  }
  const double fx0 = std::floor(tx), fy0 = std::floor(ty);
  const double fx = tx - fx0, fy = ty - fy0;
  const int ix = static_cast<int>(fx0), iy = static_cast<int>(fy0);
  const int x0 = wrap_index(ix, s.sw, q.wrap), x1 = wrap_index(ix + 1, s.sw, q.wrap);
  const int y0 = wrap_index(iy, s.sh, q.wrap), y1 = wrap_index(iy + 1, s.sh, q.wrap);
  const PremD p00 = texel_d(q, x0, y0), p10 = texel_d(q, x1, y0), p01 = texel_d(q, x0, y1), p11 = texel_d(q, x1, y1);
  auto mix = [&](double v00, double v10, double v01, double v11) {
    return (v00 * (1 - fx) + v10 * fx) * (1 - fy) + (v01 * (1 - fx) + v11 * fx) * fy;
  };
  return {mix(p00.r, p10.r, p01.r, p11.r), mix(p00.g, p10.g, p01.g, p11.g), mix(p00.b, p10.b, p01.b, p11.b),
          mix(p00.a, p10.a, p01.a, p11.a)};
}

std::uint8_t byte_d(double v) {
  if (!(v > 0)) return 0;
  if (v >= 1) return 255;
  return static_cast<std::uint8_t>(std::floor(v * 255.0 + 0.5));
}

}  // namespace

void Rasterizer::draw_reference(Bitmap& target, const QuadDraw& q) {
  Setup s;
  if (!prepare(target, q, s)) return;
  const double ta = std::clamp(static_cast<double>(q.tint.a), 0.0, 1.0);
  const double tr = std::clamp(static_cast<double>(q.tint.r), 0.0, 1.0) * ta;
  const double tg = std::clamp(static_cast<double>(q.tint.g), 0.0, 1.0) * ta;
  const double tb = std::clamp(static_cast<double>(q.tint.b), 0.0, 1.0) * ta;
  for (int py = s.y0; py < s.y1; ++py) {
    const float rx = s.cov.row_x(py), ry = s.cov.row_y(py);
    for (int px = s.x0; px < s.x1; ++px) {
      const std::uint32_t weight = s.cov.weight(px, rx, ry);
      if (weight == 0) continue;
      const double cx = px + 0.5, cy = py + 0.5;
      double tx = s.tx_a * cx + s.tx_c * cy + s.tx_e;
      double ty = s.ty_b * cx + s.ty_d * cy + s.ty_f;
      if (weight < kFullCoverage) clamp_to_quad(s, tx, ty);
      PremD src = sample_d(q, s, tx, ty);
      src = {src.r * tr, src.g * tg, src.b * tb, src.a * ta};
      if (q.material && q.material->shader().has_program()) {
        Color c{0, 0, 0, static_cast<float>(src.a)};
        if (src.a > 0) {
          c.r = static_cast<float>(std::min(1.0, src.r / src.a));
          c.g = static_cast<float>(std::min(1.0, src.g / src.a));
          c.b = static_cast<float>(std::min(1.0, src.b / src.a));
        }
        const Color o = q.material->run(c);
        const double a = std::clamp(static_cast<double>(o.a), 0.0, 1.0);
        src = {std::clamp(static_cast<double>(o.r), 0.0, 1.0) * a, std::clamp(static_cast<double>(o.g), 0.0, 1.0) * a,
               std::clamp(static_cast<double>(o.b), 0.0, 1.0) * a, a};
      }
      Rgba8& d = target.at(px, py);
      if (weight < kFullCoverage) {
        const double share = weight / 256.0;
        src = {src.r * share, src.g * share, src.b * share, src.a * share};
        if (q.blend == BlendMode::Replace) {  // the rest of the pixel keeps the target's colour
          const double da = d.a / 255.0 * (1 - share);
          src = {src.r + d.r / 255.0 * da, src.g + d.g / 255.0 * da, src.b + d.b / 255.0 * da, src.a + da};
        }
      }
      double oa, orr, og, ob;  // premultiplied result
      if (q.blend == BlendMode::Replace) {
        oa = src.a;
        orr = src.r;
        og = src.g;
        ob = src.b;
      } else {
        const double da = d.a / 255.0 * (1 - src.a);
        oa = src.a + da;
        orr = src.r + d.r / 255.0 * da;
        og = src.g + d.g / 255.0 * da;
        ob = src.b + d.b / 255.0 * da;
      }
      if (oa <= 0) {
        if (q.blend == BlendMode::Replace) d = {0, 0, 0, 0};
        continue;
      }
      d = {byte_d(orr / oa), byte_d(og / oa), byte_d(ob / oa), byte_d(oa)};
    }
  }
}

}  // namespace gr
