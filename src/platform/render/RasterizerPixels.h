// The fast path's arithmetic on single pixels, shared by the rasterizer and its per-processor
// kernels (RasterizerKernels.h). Each file includes it inside its own unnamed namespace, after
// <cstdint>, <cstring>, <emmintrin.h> and the render types, so that every copy is built for that
// file's instruction set and none is shared between files.
//
// Pixels travel as packed 32-bit words in the byte order of Rgba8 (r in the low byte, a in the
// high one), premultiplied, two channels at a time in the 0x00FF00FF lanes; no lane ever
// carries into the next (every lane sum below stays under 65536).

template <WrapMode W>
inline int wrap_t(int i, int n) {
  if constexpr (W == WrapMode::Repeat) {
    i %= n;
    return i < 0 ? i + n : i;
  } else {
    return i < 0 ? 0 : (i >= n ? n - 1 : i);
  }
}

constexpr std::uint32_t kLanes = 0x00FF00FFu;

// (No templates of the standard library here: see RasterizerKernels.h.)
inline std::uint32_t at_most_255(std::uint32_t v) { return v < 255 ? v : 255; }
inline std::int64_t magnitude(std::int64_t v) { return v < 0 ? -v : v; }


inline std::uint32_t load32(const Rgba8* p) {
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline void store32(Rgba8* p, std::uint32_t v) { std::memcpy(static_cast<void*>(p), &v, 4); }
inline std::uint32_t pack(std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  return r | (g << 8) | (b << 16) | (a << 24);
}

// Each channel of a packed pixel × its factor (0..256) / 256, rounded.
inline std::uint32_t tint_one(std::uint32_t p, std::uint32_t r, std::uint32_t g, std::uint32_t b, std::uint32_t a) {
  return pack(((p & 0xFF) * r + 128) >> 8, (((p >> 8) & 0xFF) * g + 128) >> 8, (((p >> 16) & 0xFF) * b + 128) >> 8,
              ((p >> 24) * a + 128) >> 8);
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

// Source-over of a premultiplied colour onto a straight-alpha pixel.
inline void over_translucent_target(Rgba8& d, std::uint32_t s) {
  const std::uint32_t sa = s >> 24;
  const std::uint32_t da = div255(d.a * (255 - sa));  // the target's remaining weight
  const std::uint32_t oa = sa + da;
  if (oa == 0) {
    d = {0, 0, 0, 0};
    return;
  }
  auto ch = [&](std::uint32_t sc, std::uint32_t dc) {
    const std::uint32_t prem = sc + div255(dc * da);
    return static_cast<std::uint8_t>(at_most_255((prem * 255 + oa / 2) / oa));
  };
  d = {ch(s & 0xFF, d.r), ch((s >> 8) & 0xFF, d.g), ch((s >> 16) & 0xFF, d.b),
       static_cast<std::uint8_t>(at_most_255(oa))};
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

// Bilinear sample of a coverage mask (rows of `sw` bytes from `mask`); the weights come from
// 8-bit fractions and always sum to 256.
template <WrapMode W>
inline std::uint32_t bilinear_coverage(const std::uint8_t* mask, std::int64_t fx, std::int64_t fy, int sw, int sh) {
  const int ix = static_cast<int>(fx >> 16), iy = static_cast<int>(fy >> 16);
  const std::uint32_t wx = static_cast<std::uint32_t>(fx >> 8) & 255u, wy = static_cast<std::uint32_t>(fy >> 8) & 255u;
  std::uint32_t m00, m10, m01, m11;
  if (static_cast<unsigned>(ix) < static_cast<unsigned>(sw - 1) && static_cast<unsigned>(iy) < static_cast<unsigned>(sh - 1)) {
    const std::uint8_t* r0 = mask + static_cast<std::ptrdiff_t>(iy) * sw + ix;
    const std::uint8_t* r1 = r0 + sw;
    m00 = r0[0], m10 = r0[1], m01 = r1[0], m11 = r1[1];
  } else {
    const int x0 = wrap_t<W>(ix, sw), x1 = wrap_t<W>(ix + 1, sw);
    const std::uint8_t* r0 = mask + static_cast<std::ptrdiff_t>(wrap_t<W>(iy, sh)) * sw;
    const std::uint8_t* r1 = mask + static_cast<std::ptrdiff_t>(wrap_t<W>(iy + 1, sh)) * sw;
    m00 = r0[x0], m10 = r0[x1], m01 = r1[x0], m11 = r1[x1];
  }
  const std::uint32_t top = m00 * (256 - wx) + m10 * wx, bottom = m01 * (256 - wx) + m11 * wx;
  return (top * (256 - wy) + bottom * wy + 32768) >> 16;
}

