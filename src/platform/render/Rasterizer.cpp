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

template <WrapMode W>
inline int wrap_t(int i, int n) {
  if constexpr (W == WrapMode::Repeat) {
    i %= n;
    return i < 0 ? i + n : i;
  } else {
    return i < 0 ? 0 : (i >= n ? n - 1 : i);
  }
}

inline int wrap_index(int i, int n, WrapMode wrap) {
  return wrap == WrapMode::Repeat ? wrap_t<WrapMode::Repeat>(i, n) : wrap_t<WrapMode::Clamp>(i, n);
}

// ---- fast path ---------------------------------------------------------------------------------
// Pixels travel as packed 32-bit words in the byte order of Rgba8 (r in the low byte, a in the
// high one), premultiplied, two channels at a time in the 0x00FF00FF lanes; no lane ever
// carries into the next (every lane sum below stays under 65536).

constexpr std::uint32_t kLanes = 0x00FF00FFu;

inline std::uint32_t load32(const Rgba8* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void store32(Rgba8* p, std::uint32_t v) { std::memcpy(static_cast<void*>(p), &v, 4); }
inline std::uint32_t pack(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  return r | (g << 8) | (b << 16) | (a << 24);
}

inline std::uint32_t div255(std::uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// a·(256 − w) + b·w, rounded, per channel; w in 0..256.
inline std::uint32_t lerp_packed(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  const std::uint32_t iw = 256 - w;
  const std::uint32_t rb = (((a & kLanes) * iw + (b & kLanes) * w + 0x00800080u) >> 8) & kLanes;
  const std::uint32_t ga = ((((a >> 8) & kLanes) * iw + ((b >> 8) & kLanes) * w + 0x00800080u) >> 8) & kLanes;
  return rb | (ga << 8);
}

// Every channel × s / 256, rounded; s in 0..256.
inline std::uint32_t scale_packed(std::uint32_t p, std::uint32_t s) {
  const std::uint32_t rb = (((p & kLanes) * s + 0x00800080u) >> 8) & kLanes;
  const std::uint32_t ga = ((((p >> 8) & kLanes) * s + 0x00800080u) >> 8) & kLanes;
  return rb | (ga << 8);
}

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

inline std::uint32_t apply_tint(std::uint32_t p, const Tint& t) {
  if (t.identity) return p;
  if (t.uniform) return scale_packed(p, t.a);
  return pack(((p & 0xFF) * t.r + 128) >> 8, (((p >> 8) & 0xFF) * t.g + 128) >> 8,
              (((p >> 16) & 0xFF) * t.b + 128) >> 8, ((p >> 24) * t.a + 128) >> 8);
}

inline std::uint32_t from_coverage(std::uint32_t cov, const Tint& t) {
  if (cov >= 255) return t.colour;
  return scale_packed(t.colour, cov + (cov >> 7));
}

// Source-over of a premultiplied colour onto a straight-alpha pixel.
void over_translucent_target(Rgba8& d, std::uint32_t s) {
  const std::uint32_t sa = s >> 24;
  const std::uint32_t da = div255(d.a * (255 - sa));  // the target's remaining weight
  const std::uint32_t oa = sa + da;
  if (oa == 0) {
    d = {0, 0, 0, 0};
    return;
  }
  auto ch = [&](std::uint32_t sc, std::uint32_t dc) {
    const std::uint32_t prem = sc + div255(dc * da);
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (prem * 255 + oa / 2) / oa));
  };
  d = {ch(s & 0xFF, d.r), ch((s >> 8) & 0xFF, d.g), ch((s >> 16) & 0xFF, d.b),
       static_cast<std::uint8_t>(std::min<std::uint32_t>(255, oa))};
}

inline void over(Rgba8* d, std::uint32_t s) {
  const std::uint32_t sa = s >> 24;
  if (sa == 0) return;
  if (sa == 255) {
    store32(d, s);
    return;
  }
  const std::uint32_t dp = load32(d);
  if ((dp >> 24) != 255) {
    over_translucent_target(*d, s);
    return;
  }
  // d · (255 − sa) / 255 per lane, exactly rounded; s + that never passes 255.
  const std::uint32_t inv = 255 - sa;
  std::uint32_t rb = (dp & kLanes) * inv + 0x00800080u;
  rb = ((rb + ((rb >> 8) & kLanes)) >> 8) & kLanes;
  std::uint32_t g = ((dp >> 8) & 0xFF) * inv + 0x80;
  g = (g + (g >> 8)) >> 8;
  store32(d, (s + (rb | (g << 8))) | 0xFF000000u);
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

#if defined(__SSE2__)
// One bilinear sample from the 2 × 2 texels at r0[0..1] (lower row) and r1[0..1]: both rows are
// blended first (16-bit lanes, four channels of two texels at once), then the two columns.
// t·256 + (b − t)·w equals t·(256 − w) + b·w, which lies in 0..65280, so the wrapping 16-bit
// arithmetic gives it exactly.
inline std::uint32_t bilinear_quad(const Rgba8* r0, const Rgba8* r1, std::uint32_t wx, std::uint32_t wy) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(128);
  const __m128i lower = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r0)), zero);
  const __m128i upper = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(r1)), zero);
  const __m128i vy = _mm_set1_epi16(static_cast<short>(wy));
  __m128i v = _mm_add_epi16(_mm_slli_epi16(lower, 8), _mm_mullo_epi16(_mm_sub_epi16(upper, lower), vy));
  v = _mm_srli_epi16(_mm_add_epi16(v, half), 8);
  const __m128i right = _mm_srli_si128(v, 8);
  const __m128i vx = _mm_set1_epi16(static_cast<short>(wx));
  __m128i h = _mm_add_epi16(_mm_slli_epi16(v, 8), _mm_mullo_epi16(_mm_sub_epi16(right, v), vx));
  h = _mm_srli_epi16(_mm_add_epi16(h, half), 8);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(h, h)));
}
#else
inline std::uint32_t bilinear_quad(const Rgba8* r0, const Rgba8* r1, std::uint32_t wx, std::uint32_t wy) {
  return lerp_packed(lerp_packed(load32(r0), load32(r0 + 1), wx), lerp_packed(load32(r1), load32(r1 + 1), wx), wy);
}
#endif

// Bilinear sample of premultiplied pixels (rows of `sw` pixels from `base`) at 16.16 texel
// coordinates. The picture is passed as a plain pointer and size so that they stay in registers.
template <WrapMode W>
inline std::uint32_t bilinear_packed(const Rgba8* base, int sw, int sh, std::int64_t fx, std::int64_t fy) {
  const int ix = static_cast<int>(fx >> 16), iy = static_cast<int>(fy >> 16);
  const std::uint32_t wx = static_cast<std::uint32_t>(fx >> 8) & 255u, wy = static_cast<std::uint32_t>(fy >> 8) & 255u;
  if (static_cast<unsigned>(ix) < static_cast<unsigned>(sw - 1) && static_cast<unsigned>(iy) < static_cast<unsigned>(sh - 1)) {
    const Rgba8* r0 = base + static_cast<std::ptrdiff_t>(iy) * sw + ix;
    return bilinear_quad(r0, r0 + sw, wx, wy);
  }
  // At the edges (clamped or repeated), gather the four texels first.
  const int x0 = wrap_t<W>(ix, sw), x1 = wrap_t<W>(ix + 1, sw);
  const Rgba8* r0 = base + static_cast<std::ptrdiff_t>(wrap_t<W>(iy, sh)) * sw;
  const Rgba8* r1 = base + static_cast<std::ptrdiff_t>(wrap_t<W>(iy + 1, sh)) * sw;
  const Rgba8 lower[2] = {r0[x0], r0[x1]}, upper[2] = {r1[x0], r1[x1]};
  return bilinear_quad(lower, upper, wx, wy);
}

// Bilinear weights from 8-bit fractions; they always sum to 256.
template <WrapMode W>
inline std::uint32_t bilinear_coverage(const AlphaBitmap& src, std::int64_t fx, std::int64_t fy, int sw, int sh) {
  const int ix = static_cast<int>(fx >> 16), iy = static_cast<int>(fy >> 16);
  const std::uint32_t wx = static_cast<std::uint32_t>(fx >> 8) & 255u, wy = static_cast<std::uint32_t>(fy >> 8) & 255u;
  std::uint32_t m00, m10, m01, m11;
  if (static_cast<unsigned>(ix) < static_cast<unsigned>(sw - 1) && static_cast<unsigned>(iy) < static_cast<unsigned>(sh - 1)) {
    const std::uint8_t* r0 = src.row(iy) + ix;
    const std::uint8_t* r1 = r0 + sw;
    m00 = r0[0], m10 = r0[1], m01 = r1[0], m11 = r1[1];
  } else {
    const int x0 = wrap_t<W>(ix, sw), x1 = wrap_t<W>(ix + 1, sw);
    const std::uint8_t* r0 = src.row(wrap_t<W>(iy, sh));
    const std::uint8_t* r1 = src.row(wrap_t<W>(iy + 1, sh));
    m00 = r0[x0], m10 = r0[x1], m01 = r1[x0], m11 = r1[x1];
  }
  const std::uint32_t top = m00 * (256 - wx) + m10 * wx, bottom = m01 * (256 - wx) + m11 * wx;
  return (top * (256 - wy) + bottom * wy + 32768) >> 16;
}

// Narrows [lo, hi] to the pixels of a row that the quad covers at all. The analytic bounds are
// widened by a pixel and then trimmed with the exact weight, so rounding in the bounds never
// changes the result.
bool row_span(const Setup& s, float rx, float ry, int& lo, int& hi) {
  double l = s.x0, h = s.x1 - 1;
  auto limit = [&](double a, double r, const EdgePair& e) {
    const double v0 = static_cast<double>(e.lo) - e.reach, v1 = static_cast<double>(e.hi) + e.reach;
    if (a == 0) {
      if (!(r > v0 && r < v1)) h = l - 1;
      return;
    }
    double c0 = (v0 - r) / a, c1 = (v1 - r) / a;
    if (c0 > c1) std::swap(c0, c1);
    l = std::max(l, std::floor(c0 - 0.5) - 1);
    h = std::min(h, std::ceil(c1 - 0.5) + 1);
  };
  limit(s.cov.inv.a, rx, s.cov.x);
  limit(s.cov.inv.b, ry, s.cov.y);
  if (!(l <= h)) return false;
  lo = static_cast<int>(l);
  hi = static_cast<int>(h);
  while (lo <= hi && s.cov.weight(lo, rx, ry) == 0) ++lo;
  while (hi >= lo && s.cov.weight(hi, rx, ry) == 0) --hi;
  return lo <= hi;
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

void composite(Rgba8* __restrict out, const std::uint32_t* __restrict src, int n, BlendMode blend) {
  if (blend == BlendMode::SourceOver) {
    int i = 0;
#if defined(__SSE2__)
    // Four pixels at a time onto an opaque target: d · (255 − sa) / 255, exactly rounded, plus s.
    // An opaque source gives s, a transparent one d, with no branch.
    const __m128i zero = _mm_setzero_si128();
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i all = _mm_set1_epi32(255);
    const __m128i half = _mm_set1_epi16(128);
    for (; i + 4 <= n; i += 4) {
      const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(dv, alpha), alpha)) != 0xFFFF) {
        for (int k = i; k < i + 4; ++k) over(out + k, src[k]);
        continue;
      }
      const __m128i inv = _mm_sub_epi32(all, _mm_srli_epi32(sv, 24));
      const __m128i inv16 = _mm_or_si128(inv, _mm_slli_epi32(inv, 16));
      __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(dv, zero), _mm_unpacklo_epi32(inv16, inv16));
      __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(dv, zero), _mm_unpackhi_epi32(inv16, inv16));
      lo = _mm_add_epi16(lo, half);
      hi = _mm_add_epi16(hi, half);
      lo = _mm_srli_epi16(_mm_add_epi16(lo, _mm_srli_epi16(lo, 8)), 8);
      hi = _mm_srli_epi16(_mm_add_epi16(hi, _mm_srli_epi16(hi, 8)), 8);
      const __m128i res = _mm_or_si128(_mm_add_epi8(_mm_packus_epi16(lo, hi), sv), alpha);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), res);
    }
#endif
    for (; i < n; ++i) over(out + i, src[i]);
    return;
  }
  for (int i = 0; i < n; ++i) replace(out[i], src[i]);
}

#if defined(__SSE2__)
// Four packed pixels × their factors (0..256, one a pixel, in both 16-bit halves of a 32-bit
// lane) / 256, rounded: scale_packed on four pixels at once. c·s + 128 stays below 65536.
inline __m128i scale_four(__m128i pixels, __m128i factors) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(128);
  __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(pixels, zero), _mm_unpacklo_epi32(factors, factors));
  __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(pixels, zero), _mm_unpackhi_epi32(factors, factors));
  lo = _mm_srli_epi16(_mm_add_epi16(lo, half), 8);
  hi = _mm_srli_epi16(_mm_add_epi16(hi, half), 8);
  return _mm_packus_epi16(lo, hi);
}
#endif

void tint_row(std::uint32_t* __restrict row, int n, const Tint& t) {
  if (t.identity) return;
  if (t.uniform) {
    const std::uint32_t f = t.a;
    int i = 0;
#if defined(__SSE2__)
    const __m128i factors = _mm_set1_epi32(static_cast<int>(f | (f << 16)));
    for (; i + 4 <= n; i += 4) {
      __m128i* at = reinterpret_cast<__m128i*>(row + i);
      _mm_storeu_si128(at, scale_four(_mm_loadu_si128(at), factors));
    }
#endif
    for (; i < n; ++i) row[i] = scale_packed(row[i], f);
    return;
  }
  int i = 0;
#if defined(__SSE2__)
  // Each channel by its own factor: r·tr, g·tg, b·tb, a·ta, rounded as apply_tint does.
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(128);
  const __m128i factors = _mm_set_epi16(static_cast<short>(t.a), static_cast<short>(t.b), static_cast<short>(t.g),
                                        static_cast<short>(t.r), static_cast<short>(t.a), static_cast<short>(t.b),
                                        static_cast<short>(t.g), static_cast<short>(t.r));
  for (; i + 4 <= n; i += 4) {
    __m128i* at = reinterpret_cast<__m128i*>(row + i);
    const __m128i pixels = _mm_loadu_si128(at);
    __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(pixels, zero), factors);
    __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(pixels, zero), factors);
    lo = _mm_srli_epi16(_mm_add_epi16(lo, half), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(hi, half), 8);
    _mm_storeu_si128(at, _mm_packus_epi16(lo, hi));
  }
#endif
  for (; i < n; ++i) row[i] = apply_tint(row[i], t);
}

// Coverage values (0..255) into the colour at that coverage: c >= 255 gives the colour, 0
// gives nothing, the rest the colour × (c + c / 128) / 256 — which is what c + (c >> 7) gives at
// both ends too (256 and 0), so one formula serves every value.
void coverage_row(std::uint32_t* __restrict row, int n, std::uint32_t colour) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i colours = _mm_set1_epi32(static_cast<int>(colour));
  const __m128i top = _mm_set1_epi32(255);
  for (; i + 4 <= n; i += 4) {
    __m128i* at = reinterpret_cast<__m128i*>(row + i);
    __m128i c = _mm_loadu_si128(at);
    // min(c, 255) in 32-bit lanes (SSE2 has no 32-bit min): c > 255 -> 255.
    const __m128i over = _mm_cmpgt_epi32(c, top);
    c = _mm_or_si128(_mm_and_si128(over, top), _mm_andnot_si128(over, c));
    const __m128i f = _mm_add_epi32(c, _mm_srli_epi32(c, 7));
    _mm_storeu_si128(at, scale_four(colours, _mm_or_si128(f, _mm_slli_epi32(f, 16))));
  }
#endif
  for (; i < n; ++i) {
    const std::uint32_t c = row[i];
    row[i] = c >= 255 ? colour : (c == 0 ? 0 : scale_packed(colour, c + (c >> 7)));
  }
}

#if defined(__SSE2__)
// Two bilinear samples (each as bilinear_quad computes it) from the 2 × 2 texels at a[0..1],
// a[sw..sw+1] and at b[...], with 16-bit weights laid out [wa × 4, wb × 4]. Each register holds
// one texel of both pixels: the lower and upper rows are blended column by column, then the two
// columns. Returns both results as 16-bit channels (pixel a in the low half).
inline __m128i bilinear_two(const Rgba8* a, const Rgba8* b, std::ptrdiff_t sw, __m128i wx, __m128i wy) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(128);
  auto pair = [](const Rgba8* p, const Rgba8* q) {  // [p0 q0 p1 q1] as bytes
    return _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(q)));
  };
  auto lerp = [&](__m128i from, __m128i to, __m128i w) {
    const __m128i v = _mm_add_epi16(_mm_slli_epi16(from, 8), _mm_mullo_epi16(_mm_sub_epi16(to, from), w));
    return _mm_srli_epi16(_mm_add_epi16(v, half), 8);
  };
  const __m128i lower = pair(a, b), upper = pair(a + sw, b + sw);
  const __m128i left = lerp(_mm_unpacklo_epi8(lower, zero), _mm_unpacklo_epi8(upper, zero), wy);
  const __m128i right = lerp(_mm_unpackhi_epi8(lower, zero), _mm_unpackhi_epi8(upper, zero), wy);
  return lerp(left, right, wx);
}

// 16.16 texel coordinates of four pixels (32-bit lanes) -> their 8-bit fractions as 16-bit
// weights, [w0 × 4, w1 × 4] and [w2 × 4, w3 × 4].
inline void spread_weights(__m128i coords, __m128i& first, __m128i& second) {
  const __m128i w = _mm_and_si128(_mm_srli_epi32(coords, 8), _mm_set1_epi32(255));
  const __m128i words = _mm_packs_epi32(w, w);                 // w0 w1 w2 w3 w0 w1 w2 w3
  const __m128i doubled = _mm_unpacklo_epi16(words, words);    // w0 w0 w1 w1 w2 w2 w3 w3
  first = _mm_unpacklo_epi32(doubled, doubled);
  second = _mm_unpackhi_epi32(doubled, doubled);
}
#endif

// Bilinear samples of a row of pixels: four at a time where all four read texels inside the
// picture and the coordinates fit 32 bits (as bilinear_packed computes them, to the bit), one at
// a time elsewhere.
template <WrapMode W>
void sample_bilinear(std::uint32_t* __restrict row, int n, const Rgba8* __restrict base, int sw, int sh,
                     std::int64_t fx, std::int64_t fy, const std::int64_t dfx, const std::int64_t dfy) {
  int i = 0;
#if defined(__SSE2__)
  constexpr std::int64_t kFits = std::int64_t{1} << 30;
  auto fits = [&](std::int64_t v, std::int64_t step) {
    return std::abs(v) < kFits && std::abs(step) < kFits / 8 && std::abs(v + step * (n + 4)) < kFits;
  };
  if (n >= 4 && fits(fx, dfx) && fits(fy, dfy) && sw < 32768) {
    const auto step_x = static_cast<int>(dfx), step_y = static_cast<int>(dfy);
    __m128i x = _mm_setr_epi32(static_cast<int>(fx), static_cast<int>(fx) + step_x, static_cast<int>(fx) + 2 * step_x,
                               static_cast<int>(fx) + 3 * step_x);
    __m128i y = _mm_setr_epi32(static_cast<int>(fy), static_cast<int>(fy) + step_y, static_cast<int>(fy) + 2 * step_y,
                               static_cast<int>(fy) + 3 * step_y);
    const __m128i step4_x = _mm_set1_epi32(4 * step_x), step4_y = _mm_set1_epi32(4 * step_y);
    const __m128i none = _mm_set1_epi32(-1);
    const __m128i end_x = _mm_set1_epi32(sw - 1), end_y = _mm_set1_epi32(sh - 1);
    const __m128i to_offset = _mm_set1_epi32(1 | (sw << 16));  // ix · 1 + iy · sw
    alignas(16) std::int32_t offsets[4];
    for (; i + 4 <= n; i += 4) {
      const __m128i ix = _mm_srai_epi32(x, 16), iy = _mm_srai_epi32(y, 16);
      const __m128i inside = _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(ix, none), _mm_cmplt_epi32(ix, end_x)),
                                           _mm_and_si128(_mm_cmpgt_epi32(iy, none), _mm_cmplt_epi32(iy, end_y)));
      if (_mm_movemask_epi8(inside) == 0xFFFF) {
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets),
                        _mm_madd_epi16(_mm_or_si128(ix, _mm_slli_epi32(iy, 16)), to_offset));
        __m128i wx01, wx23, wy01, wy23;
        spread_weights(x, wx01, wx23);
        spread_weights(y, wy01, wy23);
        const __m128i first = bilinear_two(base + offsets[0], base + offsets[1], sw, wx01, wy01);
        const __m128i second = bilinear_two(base + offsets[2], base + offsets[3], sw, wx23, wy23);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_packus_epi16(first, second));
      } else {
        for (int k = 0; k < 4; ++k) row[i + k] = bilinear_packed<W>(base, sw, sh, fx + dfx * (i + k), fy + dfy * (i + k));
      }
      x = _mm_add_epi32(x, step4_x);
      y = _mm_add_epi32(y, step4_y);
    }
    fx += dfx * i;
    fy += dfy * i;
  }
#endif
  for (; i < n; ++i, fx += dfx, fy += dfy) row[i] = bilinear_packed<W>(base, sw, sh, fx, fy);
}

// Bilinear coverage samples, four at a time where all four read texels inside the mask and the
// coordinates fit 32 bits. Each is (top·(256 − wy) + bottom·wy + 32768) >> 16 with top and bottom
// the rows' blends, as bilinear_coverage computes it: the rows by 16-bit multiply-adds, the
// columns in float, where every product and sum (below 2^24) is an exact integer.
template <WrapMode W>
void sample_bilinear_coverage(std::uint32_t* __restrict row, int n, const AlphaBitmap& mask, std::int64_t fx,
                              std::int64_t fy, std::int64_t dfx, std::int64_t dfy, int sw, int sh) {
  int i = 0;
#if defined(__SSE2__)
  constexpr std::int64_t kFits = std::int64_t{1} << 30;
  auto fits = [&](std::int64_t v, std::int64_t step) {
    return std::abs(v) < kFits && std::abs(step) < kFits / 8 && std::abs(v + step * (n + 4)) < kFits;
  };
  if (n >= 4 && fits(fx, dfx) && fits(fy, dfy) && sw < 32768) {
    const std::uint8_t* base = mask.row(0);  // rows lie one after another, `sw` bytes each
    const auto step_x = static_cast<int>(dfx), step_y = static_cast<int>(dfy);
    __m128i x = _mm_setr_epi32(static_cast<int>(fx), static_cast<int>(fx) + step_x, static_cast<int>(fx) + 2 * step_x,
                               static_cast<int>(fx) + 3 * step_x);
    __m128i y = _mm_setr_epi32(static_cast<int>(fy), static_cast<int>(fy) + step_y, static_cast<int>(fy) + 2 * step_y,
                               static_cast<int>(fy) + 3 * step_y);
    const __m128i step4_x = _mm_set1_epi32(4 * step_x), step4_y = _mm_set1_epi32(4 * step_y);
    const __m128i none = _mm_set1_epi32(-1), byte = _mm_set1_epi32(255), whole = _mm_set1_epi32(256);
    const __m128i end_x = _mm_set1_epi32(sw - 1), end_y = _mm_set1_epi32(sh - 1);
    const __m128i to_offset = _mm_set1_epi32(1 | (sw << 16));  // ix · 1 + iy · sw
    const __m128i zero = _mm_setzero_si128();
    const __m128 full = _mm_set1_ps(256.0f), rounding = _mm_set1_ps(32768.0f);
    alignas(16) std::int32_t offsets[4];
    for (; i + 4 <= n; i += 4) {
      const __m128i ix = _mm_srai_epi32(x, 16), iy = _mm_srai_epi32(y, 16);
      const __m128i inside = _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(ix, none), _mm_cmplt_epi32(ix, end_x)),
                                           _mm_and_si128(_mm_cmpgt_epi32(iy, none), _mm_cmplt_epi32(iy, end_y)));
      if (_mm_movemask_epi8(inside) == 0xFFFF) {
        _mm_store_si128(reinterpret_cast<__m128i*>(offsets),
                        _mm_madd_epi16(_mm_or_si128(ix, _mm_slli_epi32(iy, 16)), to_offset));
        // Both texels of a row as one 16-bit word (left in the low byte), four pixels a register.
        __m128i lower = zero, upper = zero;
        auto texel_pair = [&](int k) {
          std::uint16_t pair;
          std::memcpy(&pair, base + offsets[k], 2);
          return static_cast<int>(pair);
        };
        auto texel_pair_above = [&](int k) {
          std::uint16_t pair;
          std::memcpy(&pair, base + offsets[k] + sw, 2);
          return static_cast<int>(pair);
        };
        lower = _mm_insert_epi16(lower, texel_pair(0), 0);
        upper = _mm_insert_epi16(upper, texel_pair_above(0), 0);
        lower = _mm_insert_epi16(lower, texel_pair(1), 1);
        upper = _mm_insert_epi16(upper, texel_pair_above(1), 1);
        lower = _mm_insert_epi16(lower, texel_pair(2), 2);
        upper = _mm_insert_epi16(upper, texel_pair_above(2), 2);
        lower = _mm_insert_epi16(lower, texel_pair(3), 3);
        upper = _mm_insert_epi16(upper, texel_pair_above(3), 3);
        const __m128i wx = _mm_and_si128(_mm_srli_epi32(x, 8), byte);
        const __m128i weights_x = _mm_or_si128(_mm_slli_epi32(wx, 16), _mm_sub_epi32(whole, wx));  // (256 − wx, wx)
        const __m128i top = _mm_madd_epi16(_mm_unpacklo_epi8(lower, zero), weights_x);
        const __m128i bottom = _mm_madd_epi16(_mm_unpacklo_epi8(upper, zero), weights_x);
        const __m128 wy = _mm_cvtepi32_ps(_mm_and_si128(_mm_srli_epi32(y, 8), byte));
        const __m128 sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(top), _mm_sub_ps(full, wy)),
                                                 _mm_mul_ps(_mm_cvtepi32_ps(bottom), wy)),
                                      rounding);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_srli_epi32(_mm_cvttps_epi32(sum), 16));
      } else {
        for (int k = 0; k < 4; ++k)
          row[i + k] = bilinear_coverage<W>(mask, fx + dfx * (i + k), fy + dfy * (i + k), sw, sh);
      }
      x = _mm_add_epi32(x, step4_x);
      y = _mm_add_epi32(y, step4_y);
    }
    fx += dfx * i;
    fy += dfy * i;
  }
#endif
  for (; i < n; ++i, fx += dfx, fy += dfy) row[i] = bilinear_coverage<W>(mask, fx, fy, sw, sh);
}

// True when a span's texel coordinates, from `t` stepping `step` a pixel for `n` pixels (and the
// step past the last one), stay where 16.16 fixed point and the int texel index are exact.
inline bool fixed_point_holds(double t, double step, int n) {
  constexpr double kLimit = 1 << 29;
  return std::abs(t) <= kLimit && std::abs(step) <= kLimit && std::abs(t + step * n) <= kLimit;
}

template <WrapMode W>
void draw_fast(Bitmap& target, const QuadDraw& q, const Setup& s, const Bitmap* image, const Tint& tint,
               BlendMode blend, const Material* material) {
  int off_x = 0, off_y = 0;
  const bool copy = (image || q.coverage) && maps_one_to_one(s, off_x, off_y);
  const std::int64_t dfx = std::llround(s.tx_a * 65536.0), dfy = std::llround(s.ty_b * 65536.0);
  const auto width = static_cast<std::size_t>(target.width());
  std::uint32_t* row = row_buffer(width).data();
  std::uint16_t* weights = weight_buffer(width).data();
  const int sw = s.sw, sh = s.sh;
  // `count` pixels from 16.16 texel coordinates (fx, fy), stepping (sx, sy) a pixel.
  auto sample = [&](std::uint32_t* dst, int count, std::int64_t fx, std::int64_t fy, std::int64_t sx, std::int64_t sy) {
    if (q.filter == FilterMode::Point) {
      for (int i = 0; i < count; ++i) {
        const int ix = wrap_t<W>(static_cast<int>((fx + sx * i + 32768) >> 16), sw);
        const int iy = wrap_t<W>(static_cast<int>((fy + sy * i + 32768) >> 16), sh);
        dst[i] = image ? load32(image->row(iy) + ix) : q.coverage->at(ix, iy);
      }
    } else if (image) {
      sample_bilinear<W>(dst, count, image->row(0), sw, sh, fx, fy, sx, sy);
    } else {
      sample_bilinear_coverage<W>(dst, count, *q.coverage, fx, fy, sx, sy, sw, sh);
    }
  };
  // One pixel at exact texel coordinates, brought into range the way the reference path does it.
  auto sample_one = [&](std::uint32_t* dst, double tx, double ty) {
    const double ux = texel_in_range(tx, sw, W), uy = texel_in_range(ty, sh, W);
    sample(dst, 1, round_to_int64(ux * 65536.0), round_to_int64(uy * 65536.0), 0, 0);
  };
  for (int py = s.y0; py < s.y1; ++py) {
    const float rx = s.cov.row_x(py), ry = s.cov.row_y(py);
    int lo, hi;
    if (!row_span(s, rx, ry, lo, hi)) continue;
    const int n = hi - lo + 1;
    // The partly covered pixels at either end of the span, and the wholly covered run [in_lo, in_hi]
    // between them (empty when no pixel of the row is wholly covered).
    int in_lo = lo, in_hi = hi;
    for (; in_lo <= hi; ++in_lo) {
      const std::uint32_t w = s.cov.weight(in_lo, rx, ry);
      if (w == kFullCoverage) break;
      weights[in_lo - lo] = static_cast<std::uint16_t>(w);
    }
    for (; in_hi > in_lo; --in_hi) {
      const std::uint32_t w = s.cov.weight(in_hi, rx, ry);
      if (w == kFullCoverage) break;
      weights[in_hi - lo] = static_cast<std::uint16_t>(w);
    }
    if (in_lo > hi) in_hi = hi;  // no wholly covered pixel
    const int m = in_hi - in_lo + 1;
    std::uint32_t* inner = row + (in_lo - lo);
    Rgba8* out = target.row(py) + lo;
    const double cy = py + 0.5;
    if (!image && !q.coverage) {
      std::fill(row, row + n, tint.colour);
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
      for (int px = lo; px <= hi; ++px) {
        if (px == in_lo && m > 0) px = in_hi + 1;
        if (px > hi) break;
        const double cx = px + 0.5;
        double tx = s.tx_a * cx + s.tx_c * cy + s.tx_e, ty = s.ty_b * cx + s.ty_d * cy + s.ty_f;
        clamp_to_quad(s, tx, ty);
        sample_one(row + (px - lo), tx, ty);
      }
      if (image) tint_row(row, n, tint);
      else coverage_row(row, n, tint.colour);
    }
    if (material) {
      for (int i = 0; i < n; ++i) row[i] = run_material(row[i], *material);
    }
    // Weigh the partly covered pixels: source-over scales the colour, a blit mixes it with what
    // stands in the target.
    for (int i = 0; i < n; ++i) {
      if (i == in_lo - lo && m > 0) i = in_hi - lo + 1;
      if (i >= n) break;
      const std::uint32_t w = weights[i];
      row[i] = blend == BlendMode::Replace ? lerp_packed(premultiply(out[i]), row[i], w) : scale_packed(row[i], w);
    }
    composite(out, row, n, blend);
  }
}

}  // namespace

void Rasterizer::draw(Bitmap& target, const QuadDraw& q) {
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
  if (q.wrap == WrapMode::Repeat) draw_fast<WrapMode::Repeat>(target, q, s, image, tint, q.blend, mat);
  else draw_fast<WrapMode::Clamp>(target, q, s, image, tint, q.blend, mat);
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
