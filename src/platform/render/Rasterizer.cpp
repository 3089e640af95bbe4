#include "platform/render/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/render/Material.h"

// This file is compiled with -ffp-contract=off (see CMakeLists.txt): the coverage test must give
// the same float results in both paths, which fused multiply-adds in one of them would break.

namespace gr {
namespace {

// ---- shared set-up and coverage test -----------------------------------------------------------

struct Coverage {
  Affine2 inv;
  float x0, y0, x1, y1;
  float row_x(int py) const {
    const float cy = static_cast<float>(py) + 0.5f;
    return inv.c * cy + inv.e;
  }
  float row_y(int py) const {
    const float cy = static_cast<float>(py) + 0.5f;
    return inv.d * cy + inv.f;
  }
  bool inside(int px, float rx, float ry) const {
    const float cx = static_cast<float>(px) + 0.5f;
    const float qx = inv.a * cx + rx;
    const float qy = inv.b * cx + ry;
    return qx >= x0 && qx < x1 && qy >= y0 && qy < y1;
  }
};

struct Setup {
  Coverage cov;
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;  // pixel bounds to visit, half-open
  int sw = 1, sh = 1;                  // source size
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

  s.cov.inv = q.to_target.inverse();
  s.cov.x0 = q.rect.x;
  s.cov.y0 = q.rect.y;
  s.cov.x1 = q.rect.x + q.rect.width;
  s.cov.y1 = q.rect.y + q.rect.height;

  const Vec2 corners[4] = {q.to_target.apply({q.rect.x, q.rect.y}), q.to_target.apply({s.cov.x1, q.rect.y}),
                           q.to_target.apply({q.rect.x, s.cov.y1}), q.to_target.apply({s.cov.x1, s.cov.y1})};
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
    cx1 = std::min(cx1, q.clip->x + q.clip->width);
    cy1 = std::min(cy1, q.clip->y + q.clip->height);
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
  const Affine2& inv = s.cov.inv;
  s.tx_a = kx * inv.a;
  s.tx_c = kx * inv.c;
  s.tx_e = kx * inv.e + ox;
  s.ty_b = ky * inv.b;
  s.ty_d = ky * inv.d;
  s.ty_f = ky * inv.f + oy;
  return true;
}

inline int wrap_index(int i, int n, WrapMode wrap) {
  if (wrap == WrapMode::Repeat) {
    i %= n;
    return i < 0 ? i + n : i;
  }
  return i < 0 ? 0 : (i >= n ? n - 1 : i);
}

// ---- fast path ---------------------------------------------------------------------------------

// A premultiplied colour, channels 0..255.
struct Prem {
  std::uint32_t r, g, b, a;
};

inline std::uint32_t div255(std::uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

// Tint factors premultiplied by the tint's alpha, 0..256.
struct Tint {
  std::uint32_t r, g, b, a;
  bool identity;
};

Tint make_tint(Color t) {
  auto f = [](float v) {
    if (!(v > 0)) return 0u;
    if (v >= 1) return 256u;
    return static_cast<std::uint32_t>(v * 256.0f + 0.5f);
  };
  const float a = std::clamp(t.a, 0.0f, 1.0f);
  Tint out{f(t.r * a), f(t.g * a), f(t.b * a), f(a), false};
  out.identity = out.r == 256 && out.g == 256 && out.b == 256 && out.a == 256;
  return out;
}

inline Prem apply_tint(Prem p, const Tint& t) {
  if (t.identity) return p;
  return {(p.r * t.r + 128) >> 8, (p.g * t.g + 128) >> 8, (p.b * t.b + 128) >> 8, (p.a * t.a + 128) >> 8};
}

inline Prem premultiply(Rgba8 c) {
  if (c.a == 255) return {c.r, c.g, c.b, 255};
  return {div255(c.r * c.a), div255(c.g * c.a), div255(c.b * c.a), c.a};
}

Prem run_material(Prem p, const Material& m) {
  Color c{0, 0, 0, p.a / 255.0f};
  if (p.a > 0) {
    c.r = std::min(1.0f, p.r / static_cast<float>(p.a));
    c.g = std::min(1.0f, p.g / static_cast<float>(p.a));
    c.b = std::min(1.0f, p.b / static_cast<float>(p.a));
  }
  const Color o = m.run(c);
  const float a = std::clamp(o.a, 0.0f, 1.0f);
  auto ch = [a](float v) { return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * a * 255.0f + 0.5f); };
  return {ch(o.r), ch(o.g), ch(o.b), static_cast<std::uint32_t>(a * 255.0f + 0.5f)};
}

inline void store(Rgba8& d, Prem s, BlendMode blend) {
  if (blend == BlendMode::Replace) {
    if (s.a == 0) {
      d = {0, 0, 0, 0};
    } else if (s.a == 255) {
      d = {static_cast<std::uint8_t>(s.r), static_cast<std::uint8_t>(s.g), static_cast<std::uint8_t>(s.b), 255};
    } else {
      auto un = [&](std::uint32_t c) { return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (c * 255 + s.a / 2) / s.a)); };
      d = {un(s.r), un(s.g), un(s.b), static_cast<std::uint8_t>(s.a)};
    }
    return;
  }
  if (s.a == 0) return;
  if (s.a >= 255) {
    d = {static_cast<std::uint8_t>(s.r), static_cast<std::uint8_t>(s.g), static_cast<std::uint8_t>(s.b), 255};
    return;
  }
  const std::uint32_t inv = 255 - s.a;
  if (d.a == 255) {
    d.r = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, s.r + div255(d.r * inv)));
    d.g = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, s.g + div255(d.g * inv)));
    d.b = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, s.b + div255(d.b * inv)));
    return;
  }
  // Over a partly transparent target: compose premultiplied, store straight.
  const std::uint32_t da = div255(d.a * inv);  // the target's remaining weight
  const std::uint32_t oa = s.a + da;
  if (oa == 0) {
    d = {0, 0, 0, 0};
    return;
  }
  auto ch = [&](std::uint32_t sc, std::uint32_t dc) {
    const std::uint32_t prem = sc + div255(dc * da);
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (prem * 255 + oa / 2) / oa));
  };
  d = {ch(s.r, d.r), ch(s.g, d.g), ch(s.b, d.b), static_cast<std::uint8_t>(std::min<std::uint32_t>(255, oa))};
}

// Bilinear weights from 8-bit fractions; they always sum to 256.
struct Weights {
  std::uint32_t w00, w10, w01, w11;
};
inline Weights weights(std::uint32_t fx, std::uint32_t fy) {
  const std::uint32_t w11 = (fx * fy + 128) >> 8;
  const std::uint32_t w10 = fx - w11;               // fx·(256 − fy) / 256
  const std::uint32_t w01 = fy - w11;               // (256 − fx)·fy / 256
  return {256 - w10 - w01 - w11, w10, w01, w11};
}

inline Prem bilinear_rgba(const Bitmap& src, std::int64_t fx, std::int64_t fy, WrapMode wrap, int sw, int sh) {
  const int ix = static_cast<int>(fx >> 16), iy = static_cast<int>(fy >> 16);
  const Weights w = weights(static_cast<std::uint32_t>(fx >> 8) & 255u, static_cast<std::uint32_t>(fy >> 8) & 255u);
  const int x0 = wrap_index(ix, sw, wrap), x1 = wrap_index(ix + 1, sw, wrap);
  const Rgba8* r0 = src.row(wrap_index(iy, sh, wrap));
  const Rgba8* r1 = src.row(wrap_index(iy + 1, sh, wrap));
  const Rgba8 p00 = r0[x0], p10 = r0[x1], p01 = r1[x0], p11 = r1[x1];
  if ((p00.a & p10.a & p01.a & p11.a) == 255) {
    return {(w.w00 * p00.r + w.w10 * p10.r + w.w01 * p01.r + w.w11 * p11.r + 128) >> 8,
            (w.w00 * p00.g + w.w10 * p10.g + w.w01 * p01.g + w.w11 * p11.g + 128) >> 8,
            (w.w00 * p00.b + w.w10 * p10.b + w.w01 * p01.b + w.w11 * p11.b + 128) >> 8, 255};
  }
  const std::uint32_t a00 = w.w00 * p00.a, a10 = w.w10 * p10.a, a01 = w.w01 * p01.a, a11 = w.w11 * p11.a;
  const std::uint32_t sa = a00 + a10 + a01 + a11;  // alpha × 256
  if (sa == 0) return {0, 0, 0, 0};
  // Σ w·a·c is the premultiplied colour × 256 × 255.
  return {(a00 * p00.r + a10 * p10.r + a01 * p01.r + a11 * p11.r + 32640) / 65280,
          (a00 * p00.g + a10 * p10.g + a01 * p01.g + a11 * p11.g + 32640) / 65280,
          (a00 * p00.b + a10 * p10.b + a01 * p01.b + a11 * p11.b + 32640) / 65280, (sa + 128) >> 8};
}

inline std::uint32_t bilinear_coverage(const AlphaBitmap& src, std::int64_t fx, std::int64_t fy, WrapMode wrap, int sw,
                                       int sh) {
  const int ix = static_cast<int>(fx >> 16), iy = static_cast<int>(fy >> 16);
  const Weights w = weights(static_cast<std::uint32_t>(fx >> 8) & 255u, static_cast<std::uint32_t>(fy >> 8) & 255u);
  const int x0 = wrap_index(ix, sw, wrap), x1 = wrap_index(ix + 1, sw, wrap);
  const std::uint8_t* r0 = src.row(wrap_index(iy, sh, wrap));
  const std::uint8_t* r1 = src.row(wrap_index(iy + 1, sh, wrap));
  return (w.w00 * r0[x0] + w.w10 * r0[x1] + w.w01 * r1[x0] + w.w11 * r1[x1] + 128) >> 8;
}

inline Prem from_coverage(std::uint32_t cov, const Tint& t) {
  return {(cov * t.r + 128) >> 8, (cov * t.g + 128) >> 8, (cov * t.b + 128) >> 8, (cov * t.a + 128) >> 8};
}

// Narrows [lo, hi] to the pixels of row `py` whose centres pass the coverage test. The analytic
// bounds are widened by a pixel and then trimmed with the exact test, so rounding in the bounds
// never changes the result.
bool row_span(const Setup& s, int py, float rx, float ry, int& lo, int& hi) {
  double l = s.x0, h = s.x1 - 1;
  auto limit = [&](double a, double r, double v0, double v1) {
    if (a == 0) {
      if (!(r >= v0 && r < v1)) h = l - 1;
      return;
    }
    double c0 = (v0 - r) / a, c1 = (v1 - r) / a;
    if (c0 > c1) std::swap(c0, c1);
    l = std::max(l, std::floor(c0 - 0.5) - 1);
    h = std::min(h, std::ceil(c1 - 0.5) + 1);
  };
  limit(s.cov.inv.a, rx, s.cov.x0, s.cov.x1);
  limit(s.cov.inv.b, ry, s.cov.y0, s.cov.y1);
  if (!(l <= h)) return false;
  lo = static_cast<int>(l);
  hi = static_cast<int>(h);
  (void)py;
  while (lo <= hi && !s.cov.inside(lo, rx, ry)) ++lo;
  while (hi >= lo && !s.cov.inside(hi, rx, ry)) --hi;
  return lo <= hi;
}

// True when texel centres fall exactly on pixel centres with no scaling: then sampling reads
// whole texels and the copy loop below is exact for either filter.
bool maps_one_to_one(const Setup& s, int& off_x, int& off_y) {
  if (s.tx_a != 1 || s.tx_c != 0 || s.ty_b != 0 || s.ty_d != 1) return false;
  const double tx = s.tx_e + 0.5, ty = s.ty_f + 0.5;  // texel coordinate at pixel centre 0.5 → texel index of pixel 0
  if (std::floor(tx) != tx || std::floor(ty) != ty) return false;
  if (std::abs(tx) > 1e9 || std::abs(ty) > 1e9) return false;
  off_x = static_cast<int>(tx);
  off_y = static_cast<int>(ty);
  return true;
}

}  // namespace

void Rasterizer::draw(Bitmap& target, const QuadDraw& q) {
  Setup s;
  if (!prepare(target, q, s)) return;
  const Tint tint = make_tint(q.tint);
  const Material* mat = (q.material && q.material->shader().has_program()) ? q.material : nullptr;
  if (tint.a == 0 && q.blend == BlendMode::SourceOver && !mat) return;

  auto finish = [&](Rgba8& d, Prem p) {
    if (mat) p = run_material(p, *mat);
    store(d, p, q.blend);
  };

  int off_x = 0, off_y = 0;
  const bool copy = (q.image || q.coverage) && maps_one_to_one(s, off_x, off_y);

  for (int py = s.y0; py < s.y1; ++py) {
    const float rx = s.cov.row_x(py), ry = s.cov.row_y(py);
    int lo, hi;
    if (!row_span(s, py, rx, ry, lo, hi)) continue;
    Rgba8* out = target.row(py);
    if (!q.image && !q.coverage) {
      const Prem p = from_coverage(255, tint);
      for (int px = lo; px <= hi; ++px) finish(out[px], p);
      continue;
    }
    if (copy) {
      const int sy = wrap_index(py + off_y, s.sh, q.wrap);
      if (q.image) {
        const Rgba8* src = q.image->row(sy);
        for (int px = lo; px <= hi; ++px) finish(out[px], apply_tint(premultiply(src[wrap_index(px + off_x, s.sw, q.wrap)]), tint));
      } else {
        const std::uint8_t* src = q.coverage->row(sy);
        for (int px = lo; px <= hi; ++px) finish(out[px], from_coverage(src[wrap_index(px + off_x, s.sw, q.wrap)], tint));
      }
      continue;
    }
    const double cy = py + 0.5, cx = lo + 0.5;
    std::int64_t fx = std::llround((s.tx_a * cx + s.tx_c * cy + s.tx_e) * 65536.0);
    std::int64_t fy = std::llround((s.ty_b * cx + s.ty_d * cy + s.ty_f) * 65536.0);
    const std::int64_t dfx = std::llround(s.tx_a * 65536.0), dfy = std::llround(s.ty_b * 65536.0);
    if (q.filter == FilterMode::Point) {
      for (int px = lo; px <= hi; ++px, fx += dfx, fy += dfy) {
        const int ix = wrap_index(static_cast<int>((fx + 32768) >> 16), s.sw, q.wrap);
        const int iy = wrap_index(static_cast<int>((fy + 32768) >> 16), s.sh, q.wrap);
        if (q.image)
          finish(out[px], apply_tint(premultiply(q.image->at(ix, iy)), tint));
        else
          finish(out[px], from_coverage(q.coverage->at(ix, iy), tint));
      }
    } else if (q.image) {
      for (int px = lo; px <= hi; ++px, fx += dfx, fy += dfy)
        finish(out[px], apply_tint(bilinear_rgba(*q.image, fx, fy, q.wrap, s.sw, s.sh), tint));
    } else {
      for (int px = lo; px <= hi; ++px, fx += dfx, fy += dfy)
        finish(out[px], from_coverage(bilinear_coverage(*q.coverage, fx, fy, q.wrap, s.sw, s.sh), tint));
    }
  }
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
    return {c.r / 255.0 * a, c.g / 255.0 * a, c.b / 255.0 * a, a};
  }
  const double a = q.coverage->at(x, y) / 255.0;
  return {a, a, a, a};  // white at that coverage; the tint colours it
}

PremD sample_d(const QuadDraw& q, const Setup& s, double tx, double ty) {
  if (!q.image && !q.coverage) return {1, 1, 1, 1};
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
      if (!s.cov.inside(px, rx, ry)) continue;
      const double cx = px + 0.5, cy = py + 0.5;
      const double tx = s.tx_a * cx + s.tx_c * cy + s.tx_e;
      const double ty = s.ty_b * cx + s.ty_d * cy + s.ty_f;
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
