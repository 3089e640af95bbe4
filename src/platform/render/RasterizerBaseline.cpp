// The rasterizer's kernels for every x86-64 processor (SSE2): 128-bit registers, four pixels a
// step. See RasterizerKernels.h.
#include <emmintrin.h>

#include <cstdint>
#include <cstring>

#include "platform/render/RasterizerKernels.h"
#include "platform/render/RenderValues.h"

namespace gr::raster {
namespace {

#include "platform/render/RasterizerPixels.h"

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

// Four pixels at a time onto an opaque target: d · (255 − sa) / 255, exactly rounded, plus s (the
// source's four from source(i), one from source_one(i)).
// An opaque source gives s, a transparent one d, with no branch.
template <typename Source, typename One>
__attribute__((always_inline)) inline void composite_over_with(Rgba8* __restrict out,
                                                               const std::uint16_t* __restrict weights, int n,
                                                               int whole_from, int whole_to, Source source, One source_one) {
  int i = 0;
  const __m128i zero = _mm_setzero_si128();
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  const __m128i all = _mm_set1_epi32(255);
  const __m128i half = _mm_set1_epi16(128);
  for (; i + 4 <= n; i += 4) {
    __m128i sv = source(i);
    if (weights && !(i >= whole_from && i + 4 <= whole_to)) {
      const __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(weights + i));
      sv = scale_four(sv, _mm_unpacklo_epi16(w, w));
    }
    // Wholly transparent sources leave every target pixel as it is, wholly opaque ones replace it
    // (as `over` does, whatever the target).
    const __m128i source_alpha = _mm_and_si128(sv, alpha);
    const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(source_alpha, alpha));
    if (opaque == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), sv);
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(source_alpha, zero)) == 0xFFFF) continue;
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(dv, alpha), alpha)) != 0xFFFF) {
      alignas(16) std::uint32_t scaled[4];
      _mm_store_si128(reinterpret_cast<__m128i*>(scaled), sv);
      for (int k = 0; k < 4; ++k) over(out + i + k, scaled[k]);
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
  for (; i < n; ++i) {
    const std::uint32_t p = source_one(i);
    over(out + i, weights ? scale_packed(p, weights[i]) : p);
  }
}

void composite_over(Rgba8* __restrict out, const std::uint32_t* __restrict src, const std::uint16_t* __restrict weights,
                    int n, int whole_from, int whole_to) {
  composite_over_with(
      out, weights, n, whole_from, whole_to,
      [&](int i) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)); }, [&](int i) { return src[i]; });
}

void colour_over(Rgba8* __restrict out, int n, std::uint32_t colour) {
  const __m128i colours = _mm_set1_epi32(static_cast<int>(colour));
  composite_over_with(out, nullptr, n, 0, 0, [&](int) { return colours; }, [&](int) { return colour; });
}

void tint_uniform(std::uint32_t* __restrict row, int n, std::uint32_t f) {
  int i = 0;
  const __m128i factors = _mm_set1_epi32(static_cast<int>(f | (f << 16)));
  for (; i < n; i += 4) {  // whole steps: the row buffer has room past n
    __m128i* at = reinterpret_cast<__m128i*>(row + i);
    _mm_storeu_si128(at, scale_four(_mm_loadu_si128(at), factors));
  }
}

// Each channel by its own factor: r·tr, g·tg, b·tb, a·ta, rounded as one pixel at a time.
void tint_channels(std::uint32_t* __restrict row, int n, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                   std::uint32_t a) {
  int i = 0;
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(128);
  const __m128i factors = _mm_set_epi16(static_cast<short>(a), static_cast<short>(b), static_cast<short>(g),
                                        static_cast<short>(r), static_cast<short>(a), static_cast<short>(b),
                                        static_cast<short>(g), static_cast<short>(r));
  for (; i < n; i += 4) {  // whole steps: the row buffer has room past n
    __m128i* at = reinterpret_cast<__m128i*>(row + i);
    const __m128i pixels = _mm_loadu_si128(at);
    __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(pixels, zero), factors);
    __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(pixels, zero), factors);
    lo = _mm_srli_epi16(_mm_add_epi16(lo, half), 8);
    hi = _mm_srli_epi16(_mm_add_epi16(hi, half), 8);
    _mm_storeu_si128(at, _mm_packus_epi16(lo, hi));
  }
}

// Coverage values (0..255) into the colour at that coverage: c >= 255 gives the colour, 0
// gives nothing, the rest the colour × (c + c / 128) / 256 — which is what c + (c >> 7) gives at
// both ends too (256 and 0), so one formula serves every value.
inline __m128i coloured(__m128i c, __m128i colours) {
  const __m128i top = _mm_set1_epi32(255);
  // min(c, 255) in 32-bit lanes (SSE2 has no 32-bit min): c > 255 -> 255.
  const __m128i over = _mm_cmpgt_epi32(c, top);
  c = _mm_or_si128(_mm_and_si128(over, top), _mm_andnot_si128(over, c));
  const __m128i f = _mm_add_epi32(c, _mm_srli_epi32(c, 7));
  return scale_four(colours, _mm_or_si128(f, _mm_slli_epi32(f, 16)));
}

void coverage_colour(std::uint32_t* __restrict row, int n, std::uint32_t colour) {
  const __m128i colours = _mm_set1_epi32(static_cast<int>(colour));
  for (int i = 0; i < n; i += 4) {  // whole steps: the row buffer has room past n
    __m128i* at = reinterpret_cast<__m128i*>(row + i);
    _mm_storeu_si128(at, coloured(_mm_loadu_si128(at), colours));
  }
}

// A coverage value as its colour: c >= 255 gives the colour, the rest colour × (c + c / 128) / 256.
inline std::uint32_t coloured_one(std::uint32_t c, std::uint32_t colour) {
  return c >= 255 ? colour : scale_packed(colour, c + (c >> 7));
}

void coverage_over(Rgba8* __restrict out, const std::uint32_t* __restrict coverage,
                   const std::uint16_t* __restrict weights, int n, int whole_from, int whole_to,
                   std::uint32_t colour) {
  const __m128i colours = _mm_set1_epi32(static_cast<int>(colour));
  composite_over_with(
      out, weights, n, whole_from, whole_to,
      [&](int i) { return coloured(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + i)), colours); },
      [&](int i) { return coloured_one(coverage[i], colour); });
}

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

constexpr std::int64_t kFits = std::int64_t{1} << 30;

// The span's 16.16 coordinates stay within 32-bit lanes all the way (and a step past it).
inline bool fits_32_bits(std::int64_t v, std::int64_t step, int n) {
  return magnitude(v) < kFits && magnitude(step) < kFits / 8 && magnitude(v + step * (n + 4)) < kFits;
}

// The coordinates of four pixels from the first and the step.
inline __m128i four_coordinates(std::int64_t first, std::int64_t step) {
  const auto v = static_cast<int>(first), d = static_cast<int>(step);
  return _mm_setr_epi32(v, v + d, v + 2 * d, v + 3 * d);
}

// All four integer parts in 0 .. end − 1 on both axes.
inline bool all_inside(__m128i ix, __m128i iy, __m128i end_x, __m128i end_y) {
  const __m128i none = _mm_set1_epi32(-1);
  const __m128i inside = _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(ix, none), _mm_cmplt_epi32(ix, end_x)),
                                       _mm_and_si128(_mm_cmpgt_epi32(iy, none), _mm_cmplt_epi32(iy, end_y)));
  return _mm_movemask_epi8(inside) == 0xFFFF;
}

// Bilinear samples of a row of pixels: four at a time where all four read texels inside the
// picture and the coordinates fit 32 bits (as bilinear_packed computes them, to the bit), one at
// a time elsewhere.
template <WrapMode W>
void sample_bilinear(std::uint32_t* __restrict row, int n, bool spare, const Rgba8* __restrict base, int sw, int sh,
                     std::int64_t fx, std::int64_t fy, const std::int64_t dfx, const std::int64_t dfy) {
  int i = 0;
  if ((n >= 4 || spare) && fits_32_bits(fx, dfx, n) && fits_32_bits(fy, dfy, n) && sw < 32768) {
    __m128i x = four_coordinates(fx, dfx), y = four_coordinates(fy, dfy);
    const __m128i step4_x = _mm_set1_epi32(static_cast<int>(dfx * 4)), step4_y = _mm_set1_epi32(static_cast<int>(dfy * 4));
    const __m128i end_x = _mm_set1_epi32(sw - 1), end_y = _mm_set1_epi32(sh - 1);
    const __m128i to_offset = _mm_set1_epi32(1 | (sw << 16));  // ix · 1 + iy · sw
    alignas(16) std::int32_t offsets[4];
    for (; i + 4 <= n || (spare && i < n); i += 4) {
      const __m128i ix = _mm_srai_epi32(x, 16), iy = _mm_srai_epi32(y, 16);
      if (all_inside(ix, iy, end_x, end_y)) {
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
  for (; i < n; ++i, fx += dfx, fy += dfy) row[i] = bilinear_packed<W>(base, sw, sh, fx, fy);
}

// Bilinear coverage samples, four at a time where all four read texels inside the mask and the
// coordinates fit 32 bits. Each is (top·(256 − wy) + bottom·wy + 32768) >> 16 with top and bottom
// the rows' blends, as bilinear_coverage computes it: the rows by 16-bit multiply-adds, the
// columns in float, where every product and sum (below 2^24) is an exact integer.
template <WrapMode W>
void sample_bilinear_coverage(std::uint32_t* __restrict row, int n, bool spare, const std::uint8_t* mask, int sw, int sh,
                              std::int64_t fx, std::int64_t fy, std::int64_t dfx, std::int64_t dfy) {
  int i = 0;
  if ((n >= 4 || spare) && fits_32_bits(fx, dfx, n) && fits_32_bits(fy, dfy, n) && sw < 32768) {
    const std::uint8_t* base = mask;  // rows lie one after another, `sw` bytes each
    __m128i x = four_coordinates(fx, dfx), y = four_coordinates(fy, dfy);
    const __m128i step4_x = _mm_set1_epi32(static_cast<int>(dfx * 4)), step4_y = _mm_set1_epi32(static_cast<int>(dfy * 4));
    const __m128i byte = _mm_set1_epi32(255), whole = _mm_set1_epi32(256);
    const __m128i end_x = _mm_set1_epi32(sw - 1), end_y = _mm_set1_epi32(sh - 1);
    const __m128i to_offset = _mm_set1_epi32(1 | (sw << 16));  // ix · 1 + iy · sw
    const __m128i zero = _mm_setzero_si128();
    const __m128 full = _mm_set1_ps(256.0f), rounding = _mm_set1_ps(32768.0f);
    alignas(16) std::int32_t offsets[4];
    for (; i + 4 <= n || (spare && i < n); i += 4) {
      const __m128i ix = _mm_srai_epi32(x, 16), iy = _mm_srai_epi32(y, 16);
      if (all_inside(ix, iy, end_x, end_y)) {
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
  for (; i < n; ++i, fx += dfx, fy += dfy) row[i] = bilinear_coverage<W>(mask, fx, fy, sw, sh);
}


// ---- coverage weights, four pixels a step ----

inline __m128 select(__m128 mask, __m128 yes, __m128 no) { return _mm_or_ps(_mm_and_ps(mask, yes), _mm_andnot_ps(mask, no)); }

// EdgeProfile::share of four distances: each case's formula, chosen in the opposite order of its
// tests (the cases not chosen are computed and dropped).
inline __m128 profile_share(const EdgeConstants& e, __m128 d) {
  const __m128 one = _mm_set1_ps(1.0f), half = _mm_set1_ps(e.half), linear = _mm_set1_ps(e.linear_half);
  const __m128 wholly = _mm_cmpge_ps(d, half);
  if (_mm_movemask_ps(wholly) == 0xF) return one;  // the common case: all four well inside this edge
  const __m128 k = _mm_set1_ps(e.inv_2pq);
  const __m128 r_in = _mm_sub_ps(half, d), r_out = _mm_add_ps(half, d);
  __m128 v = _mm_add_ps(_mm_set1_ps(0.5f), _mm_mul_ps(d, _mm_set1_ps(e.inv_p)));
  v = select(_mm_cmplt_ps(d, _mm_set1_ps(-e.linear_half)), _mm_mul_ps(_mm_mul_ps(r_out, r_out), k), v);
  v = select(_mm_cmpgt_ps(d, linear), _mm_sub_ps(one, _mm_mul_ps(_mm_mul_ps(r_in, r_in), k)), v);
  v = _mm_andnot_ps(_mm_cmple_ps(d, _mm_set1_ps(-e.half)), v);
  return select(wholly, one, v);
}

// EdgePair::share: s > 0 ? s : 0 is max(s, 0), NaN included.
inline __m128 pair_share(const EdgeConstants& e, __m128 u) {
  const __m128 to_pixels = _mm_set1_ps(e.to_pixels);
  const __m128 inner = profile_share(e, _mm_mul_ps(_mm_sub_ps(u, _mm_set1_ps(e.lo)), to_pixels));
  const __m128 outer = profile_share(e, _mm_mul_ps(_mm_sub_ps(_mm_set1_ps(e.hi), u), to_pixels));
  return _mm_max_ps(_mm_sub_ps(_mm_add_ps(inner, outer), _mm_set1_ps(1.0f)), _mm_setzero_ps());
}

std::uint32_t coverage_weights(const CoverageConstants& c, int px, float rx, float ry, std::uint16_t* out) {
  const __m128 cx = _mm_add_ps(_mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(px), _mm_setr_epi32(0, 1, 2, 3))),
                               _mm_set1_ps(0.5f));
  const __m128 qx = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(c.inv_a), cx), _mm_set1_ps(rx));
  const __m128 qy = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(c.inv_b), cx), _mm_set1_ps(ry));
  const __m128 inside =
      _mm_and_ps(_mm_and_ps(_mm_cmpgt_ps(qx, _mm_set1_ps(c.x.outer_lo)), _mm_cmplt_ps(qx, _mm_set1_ps(c.x.outer_hi))),
                 _mm_and_ps(_mm_cmpgt_ps(qy, _mm_set1_ps(c.y.outer_lo)), _mm_cmplt_ps(qy, _mm_set1_ps(c.y.outer_hi))));
  const __m128 share = _mm_mul_ps(pair_share(c.x, qx), pair_share(c.y, qy));
  const __m128i w = _mm_and_si128(
      _mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(share, _mm_set1_ps(256.0f)), _mm_set1_ps(0.5f))), _mm_castps_si128(inside));
  const __m128i words = _mm_packs_epi32(w, w);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), words);
  const int drawn = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(w, _mm_setzero_si128())));
  const int full = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(w, _mm_set1_epi32(256))));
  return static_cast<std::uint32_t>(drawn | (full << 8));
}

std::uint32_t end_weights(const CoverageConstants& c, int left, int right, float rx, float ry, std::uint16_t* out) {
  const std::uint32_t l = coverage_weights(c, left, rx, ry, out), r = coverage_weights(c, right, rx, ry, out + 4);
  return (l & 0x0F0F) | ((r & 0x0F0F) << 4);
}

}  // namespace

const RasterizerKernels& baseline_kernels() {
  static const RasterizerKernels kernels{
      {sample_bilinear<WrapMode::Clamp>, sample_bilinear<WrapMode::Repeat>},
      {sample_bilinear_coverage<WrapMode::Clamp>, sample_bilinear_coverage<WrapMode::Repeat>},
      tint_uniform,
      tint_channels,
      coverage_colour,
      coverage_weights,
      4,
      end_weights,
      composite_over,
      coverage_over,
      colour_over,
  };
  return kernels;
}

}  // namespace gr::raster
