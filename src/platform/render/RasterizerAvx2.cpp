// The rasterizer's kernels for processors with AVX2 (x86-64-v3): 256-bit registers, eight pixels
// a step, the texels of eight pixels fetched with gathers. See RasterizerKernels.h.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "platform/render/RasterizerKernels.h"
#include "platform/render/RenderValues.h"

namespace gr::raster {
namespace {

#include "platform/render/RasterizerPixels.h"

constexpr std::int64_t kFits = std::int64_t{1} << 30;

// The span's 16.16 coordinates stay within 32-bit lanes all the way (and a step past it).
inline bool fits_32_bits(std::int64_t v, std::int64_t step, int n) {
  return magnitude(v) < kFits && magnitude(step) < kFits / 16 && magnitude(v + step * (n + 8)) < kFits;
}

// The coordinates of eight pixels from the first and the step.
inline __m256i eight_coordinates(std::int64_t first, std::int64_t step) {
  return _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(first)),
                          _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(step)),
                                             _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)));
}

// All eight integer parts in 0 .. end − 1 on both axes.
inline bool all_inside(__m256i ix, __m256i iy, __m256i end_x, __m256i end_y) {
  const __m256i none = _mm256_set1_epi32(-1);
  const __m256i inside = _mm256_and_si256(_mm256_and_si256(_mm256_cmpgt_epi32(ix, none), _mm256_cmpgt_epi32(end_x, ix)),
                                          _mm256_and_si256(_mm256_cmpgt_epi32(iy, none), _mm256_cmpgt_epi32(end_y, iy)));
  return _mm256_movemask_epi8(inside) == -1;
}

// a·(256 − w) + b·w, + 128, >> 8 in 16-bit lanes, with w given as w·128: a + (b − a)·w rounded,
// which the rounding multiply gives to the bit. (b − a)·w·128 + 2^14 >> 15 is
// ⌊((b − a)·w + 128) / 256⌋, and a·256 is a whole multiple of 256, so adding a afterwards is the
// same as adding a·256 before the shift (bilinear_quad's arithmetic).
__attribute__((always_inline)) inline __m256i lerp16(__m256i a, __m256i b, __m256i w128) {
  return _mm256_add_epi16(a, _mm256_mulhrs_epi16(_mm256_sub_epi16(b, a), w128));
}

// The 8-bit fractions of eight 16.16 coordinates, ×128, as 16-bit weights laid out as the
// unpacked pixels they weigh: `first` for pixels [0 1 | 4 5] (unpacklo of bytes), `second` for
// [2 3 | 6 7] (unpackhi), four channels each.
__attribute__((always_inline)) inline void spread_weights(__m256i coords, __m256i& first, __m256i& second) {
  const __m256i w = _mm256_and_si256(_mm256_srli_epi32(coords, 1), _mm256_set1_epi32(255 << 7));
  first = _mm256_shuffle_epi8(w, _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0, 1, 0, 1,
                                                  4, 5, 4, 5, 4, 5, 4, 5));
  second = _mm256_shuffle_epi8(w, _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9, 8, 9,
                                                   8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
}

// Eight bilinear samples from each pixel's four texels (lower-left, lower-right, upper-left,
// upper-right, one pixel a 32-bit lane), packed in pixel order.
__attribute__((always_inline)) inline __m256i bilinear_eight(__m256i ll, __m256i lr, __m256i ul, __m256i ur, __m256i x, __m256i y) {
  const __m256i zero = _mm256_setzero_si256();
  __m256i wx0, wx1, wy0, wy1;
  spread_weights(x, wx0, wx1);
  spread_weights(y, wy0, wy1);
  const __m256i left0 = lerp16(_mm256_unpacklo_epi8(ll, zero), _mm256_unpacklo_epi8(ul, zero), wy0);
  const __m256i left1 = lerp16(_mm256_unpackhi_epi8(ll, zero), _mm256_unpackhi_epi8(ul, zero), wy1);
  const __m256i right0 = lerp16(_mm256_unpacklo_epi8(lr, zero), _mm256_unpacklo_epi8(ur, zero), wy0);
  const __m256i right1 = lerp16(_mm256_unpackhi_epi8(lr, zero), _mm256_unpackhi_epi8(ur, zero), wy1);
  return _mm256_packus_epi16(lerp16(left0, right0, wx0), lerp16(left1, right1, wx1));
}

// The texels at window positions `at` (0..15) of a picture row from `window`: the first eight
// by one permute, the next eight (when `wide`) by another.
__attribute__((always_inline)) inline __m256i pick(const Rgba8* window, __m256i at, bool wide) {
  const __m256i first = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(window)), at);
  if (!wide) return first;
  const __m256i second =
      _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(window + 8)), at);
  return _mm256_blendv_epi8(first, second, _mm256_cmpgt_epi32(at, _mm256_set1_epi32(7)));
}

// Eight bilinear samples that the window loop below leaves: from windows of sixteen texels and
// three rows where they hold the step (mildly minified pictures, turned ones), else each pixel's
// texel pairs loaded on their own (cheaper here than gathers) where all lie inside the picture,
// else one pixel at a time. Out of line (sample_eight_apart) for the window loop, which keeps its
// state in registers; inline in the loop of rows that never take windows.
template <WrapMode W>
__attribute__((always_inline)) inline void eight_apart(std::uint32_t* __restrict out, const Rgba8* __restrict base,
                                                       int sw, int sh, __m256i x, __m256i y, std::int64_t fx,
                                                       std::int64_t fy, std::int64_t dfx, std::int64_t dfy) {
  const __m256i ix = _mm256_srai_epi32(x, 16), iy = _mm256_srai_epi32(y, 16);
  // The integer parts of the first and the last pixel bound the step's texels (they run
  // monotonically along a row): at most sixteen across and three rows, all inside, take windows.
  const int ix0 = static_cast<int>(fx >> 16), ix7 = static_cast<int>((fx + dfx * 7) >> 16);
  const int iy0 = static_cast<int>(fy >> 16), iy7 = static_cast<int>((fy + dfy * 7) >> 16);
  const int left = ix0 < ix7 ? ix0 : ix7, right = ix0 < ix7 ? ix7 : ix0;
  const int low = iy0 < iy7 ? iy0 : iy7, high = iy0 < iy7 ? iy7 : iy0;
  if (left >= 0 && right <= sw - 2 && low >= 0 && high <= sh - 2 && right + 1 - left < 16 && high - low <= 2 &&
      sw >= 16) {
    const bool wide = right + 1 - left >= 8;
    const int window_end = sw - (wide ? 16 : 8);  // the last texel a window may start at
    const int start = left < window_end ? left : window_end;
    const __m256i at = _mm256_sub_epi32(ix, _mm256_set1_epi32(start));
    const __m256i next = _mm256_add_epi32(at, _mm256_set1_epi32(1));
    const Rgba8* r0 = base + static_cast<std::ptrdiff_t>(low) * sw + start;
    __m256i ll = pick(r0, at, wide), lr = pick(r0, next, wide);
    __m256i ul = pick(r0 + sw, at, wide), ur = pick(r0 + sw, next, wide);
    // The pixels past the step's first texel rows read the next rows.
    const __m256i down = _mm256_sub_epi32(iy, _mm256_set1_epi32(low));
    for (int k = 1; k <= high - low; ++k) {
      const __m256i later = _mm256_cmpgt_epi32(down, _mm256_set1_epi32(k - 1));
      const Rgba8* below = r0 + static_cast<std::ptrdiff_t>(k + 1) * sw;
      ll = _mm256_blendv_epi8(ll, ul, later);
      lr = _mm256_blendv_epi8(lr, ur, later);
      ul = _mm256_blendv_epi8(ul, pick(below, at, wide), later);
      ur = _mm256_blendv_epi8(ur, pick(below, next, wide), later);
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bilinear_eight(ll, lr, ul, ur, x, y));
    return;
  }
  if (!all_inside(ix, iy, _mm256_set1_epi32(sw - 1), _mm256_set1_epi32(sh - 1))) {
    for (int k = 0; k < 8; ++k) out[k] = bilinear_packed<W>(base, sw, sh, fx + dfx * k, fy + dfy * k);
    return;
  }
  alignas(32) std::int32_t offsets[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(offsets),
                     _mm256_madd_epi16(_mm256_or_si256(ix, _mm256_slli_epi32(iy, 16)),
                                       _mm256_set1_epi32(1 | (sw << 16))));  // ix · 1 + iy · sw
  // Each pixel's texel pair of a row as one 64-bit load, then the left and right texels into
  // lanes of their own.
  auto texels = [&](const Rgba8* rows, __m256i& left_texels, __m256i& right_texels) {
    auto two = [&](int k) {  // [left k, right k, left k + 1, right k + 1]
      return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows + offsets[k])),
                                _mm_loadl_epi64(reinterpret_cast<const __m128i*>(rows + offsets[k + 1])));
    };
    const __m256i q0 = _mm256_inserti128_si256(_mm256_castsi128_si256(two(0)), two(4), 1);
    const __m256i q1 = _mm256_inserti128_si256(_mm256_castsi128_si256(two(2)), two(6), 1);
    const __m256i s0 = _mm256_shuffle_epi32(q0, _MM_SHUFFLE(3, 1, 2, 0));  // [l0 l1 r0 r1 | l4 l5 r4 r5]
    const __m256i s1 = _mm256_shuffle_epi32(q1, _MM_SHUFFLE(3, 1, 2, 0));  // [l2 l3 r2 r3 | l6 l7 r6 r7]
    left_texels = _mm256_unpacklo_epi64(s0, s1);
    right_texels = _mm256_unpackhi_epi64(s0, s1);
  };
  __m256i ll, lr, ul, ur;
  texels(base, ll, lr);
  texels(base + sw, ul, ur);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), bilinear_eight(ll, lr, ul, ur, x, y));
}

template <WrapMode W>
__attribute__((noinline)) void sample_eight_apart(std::uint32_t* __restrict out, const Rgba8* __restrict base, int sw,
                                                  int sh, __m256i x, __m256i y, std::int64_t fx, std::int64_t fy,
                                                  std::int64_t dfx, std::int64_t dfy) {
  eight_apart<W>(out, base, sw, sh, x, y, fx, fy, dfx, dfy);
}

// Rows of a picture drawn straight (every pixel of the row on one texel row: dfy = 0): both
// texel rows are blended once a texel, then each pixel blends its two columns from that blend
// (bilinear_eight's arithmetic in its order: the rows' blend of each texel, then the columns').
// Takes the row's whole steps of eight while a step reads at most sixteen texels and all of them
// lie inside the picture; returns how many pixels it sampled (0: none).
__attribute__((noinline)) int sample_straight(std::uint32_t* __restrict row, int n, const Rgba8* __restrict base,
                                              int sw, int sh, std::int64_t fx, std::int64_t fy, std::int64_t dfx) {
  constexpr int kMost = 2048;  // texels blended at a time
  const int m = n & ~7;
  if (m < 16 || sw < 16 || !(magnitude(dfx) * 7 < 14 * 65536)) return 0;
  const int iy = static_cast<int>(fy >> 16);
  const int first = static_cast<int>(fx >> 16), last = static_cast<int>((fx + dfx * (m - 1)) >> 16);
  const int lo = first < last ? first : last, hi = (first < last ? last : first) + 1;
  if (lo < 0 || hi > sw - 1 || iy < 0 || iy > sh - 2 || hi - lo + 1 > kMost) return 0;
  // The blend of texels lo .. hi, with room before (a last step moved back inside the row) and
  // after (a window of sixteen read whole).
  alignas(32) Rgba8 storage[kMost + 32];
  Rgba8* blended = storage + 8;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i wy = _mm256_set1_epi16(static_cast<short>(((fy >> 8) & 255) << 7));
  const Rgba8* lower = base + static_cast<std::ptrdiff_t>(iy) * sw;
  const Rgba8* upper = lower + sw;
  for (int k = lo; k <= hi; k += 8) {
    const int at = k + 8 <= sw ? k : sw - 8;
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lower + at));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(upper + at));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(blended + (at - lo)),
                        _mm256_packus_epi16(lerp16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), wy),
                                            lerp16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), wy)));
  }
  const __m256i one = _mm256_set1_epi32(1);
  __m256i x = eight_coordinates(fx, dfx);
  const __m256i step_x = _mm256_set1_epi32(static_cast<int>(dfx * 8));
  auto x_first = static_cast<std::int32_t>(fx);
  const auto x_span = static_cast<std::int32_t>(dfx * 7), x_step = static_cast<std::int32_t>(dfx * 8);
  for (int i = 0; i < m; i += 8, x_first += x_step) {
    const int ix0 = x_first >> 16, ix7 = (x_first + x_span) >> 16;
    const int left = ix0 < ix7 ? ix0 : ix7, right = ix0 < ix7 ? ix7 : ix0;
    const bool wide = right + 1 - left >= 8;
    const __m256i at = _mm256_sub_epi32(_mm256_srai_epi32(x, 16), _mm256_set1_epi32(left));
    const Rgba8* window = blended + (left - lo);
    const __m256i l = pick(window, at, wide), r = pick(window, _mm256_add_epi32(at, one), wide);
    __m256i wx0, wx1;
    spread_weights(x, wx0, wx1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i),
                        _mm256_packus_epi16(lerp16(_mm256_unpacklo_epi8(l, zero), _mm256_unpacklo_epi8(r, zero), wx0),
                                            lerp16(_mm256_unpackhi_epi8(l, zero), _mm256_unpackhi_epi8(r, zero), wx1)));
    x = _mm256_add_epi32(x, step_x);
  }
  return m;
}

// Bilinear samples of a row, eight pixels a step. Where the eight read at most eight texels
// across in at most two texel rows (magnified and near 1:1 pictures), each texel row is loaded
// once and the texels go to their pixels by permutes; elsewhere sample_eight_apart.
template <WrapMode W>
void sample_bilinear(std::uint32_t* __restrict row, int n, bool spare, const Rgba8* __restrict base, int sw, int sh,
                     std::int64_t fx, std::int64_t fy, std::int64_t dfx, std::int64_t dfy) {
  if (dfy == 0 && fits_32_bits(fx, dfx, n) && sw < 32768) {
    const int done = sample_straight(row, n, base, sw, sh, fx, fy, dfx);
    row += done;
    n -= done;
    fx += dfx * done;
  }
  int i = 0;
  if ((n >= 8 || spare) && fits_32_bits(fx, dfx, n) && fits_32_bits(fy, dfy, n) && sw < 32768) {
    __m256i x = eight_coordinates(fx, dfx), y = eight_coordinates(fy, dfy);
    const __m256i step_x = _mm256_set1_epi32(static_cast<int>(dfx * 8)), step_y = _mm256_set1_epi32(static_cast<int>(dfy * 8));
    const __m256i one = _mm256_set1_epi32(1);
    // The integer parts of the first and the last pixel of a step, in scalar registers: along a
    // row both run monotonically, so they bound the step's texels. A step reads at most eight
    // texels across and two rows whenever the row's steps are small enough (then only the
    // picture's edges stop the window).
    auto x_first = static_cast<std::int32_t>(fx), y_first = static_cast<std::int32_t>(fy);
    const auto x_span = static_cast<std::int32_t>(dfx * 7), y_span = static_cast<std::int32_t>(dfy * 7);
    const auto x_step = static_cast<std::int32_t>(dfx * 8), y_step = static_cast<std::int32_t>(dfy * 8);
    const bool windows = sw >= 8 && magnitude(dfx) * 7 < 6 * 65536 && magnitude(dfy) * 7 < 65536;
    const int window_end = sw - 8;  // the last texel a window of eight may start at
    const auto last_x = static_cast<unsigned>(sw - 2), last_y = static_cast<unsigned>(sh - 2);
    // Eight pixels from the window of eight texels of rows r0 and r0 + sw (and, for the pixels
    // past row `low` when `crossing`, r0 + 2·sw) that starts at texel `start`.
    auto from_window = [&](__m256i px_x, __m256i px_y, const Rgba8* r0, __m256i row0, __m256i row1, int start, int low,
                           bool crossing) __attribute__((always_inline)) {
      const __m256i at = _mm256_sub_epi32(_mm256_srai_epi32(px_x, 16), _mm256_set1_epi32(start));
      const __m256i next = _mm256_add_epi32(at, one);
      __m256i ll = _mm256_permutevar8x32_epi32(row0, at), lr = _mm256_permutevar8x32_epi32(row0, next);
      __m256i ul = _mm256_permutevar8x32_epi32(row1, at), ur = _mm256_permutevar8x32_epi32(row1, next);
      if (crossing) {
        // The pixels past the step's first texel row read the next two rows.
        const __m256i row2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + 2 * sw));
        const __m256i later = _mm256_cmpgt_epi32(_mm256_srai_epi32(px_y, 16), _mm256_set1_epi32(low));
        ll = _mm256_blendv_epi8(ll, ul, later);
        lr = _mm256_blendv_epi8(lr, ur, later);
        ul = _mm256_blendv_epi8(ul, _mm256_permutevar8x32_epi32(row2, at), later);
        ur = _mm256_blendv_epi8(ur, _mm256_permutevar8x32_epi32(row2, next), later);
      }
      return bilinear_eight(ll, lr, ul, ur, px_x, px_y);
    };
    // Strongly magnified pictures: sixteen pixels still read at most eight texels across and two
    // rows, so one window (and one set of tests) serves two steps.
    if (windows && magnitude(dfx) * 15 < 6 * 65536 && magnitude(dfy) * 15 < 65536) {
      const auto x_span16 = static_cast<std::int32_t>(dfx * 15), y_span16 = static_cast<std::int32_t>(dfy * 15);
      const int end16 = spare ? n - 8 : n - 15;  // both halves hold pixels of the span
      for (; i < end16; i += 16, x_first += 2 * x_step, y_first += 2 * y_step) {
        const int ix0 = x_first >> 16, ix15 = (x_first + x_span16) >> 16;
        const int iy0 = y_first >> 16, iy15 = (y_first + y_span16) >> 16;
        if (!(static_cast<unsigned>(ix0) <= last_x && static_cast<unsigned>(ix15) <= last_x &&
              static_cast<unsigned>(iy0) <= last_y && static_cast<unsigned>(iy15) <= last_y))
          break;  // the picture's edge: the steps of eight take it from here
        const int left = ix0 < ix15 ? ix0 : ix15;
        const int low = iy0 < iy15 ? iy0 : iy15;
        const int start = left < window_end ? left : window_end;
        const Rgba8* r0 = base + static_cast<std::ptrdiff_t>(low) * sw + start;
        const __m256i row0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0));
        const __m256i row1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + sw));
        const __m256i x8 = _mm256_add_epi32(x, step_x), y8 = _mm256_add_epi32(y, step_y);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), from_window(x, y, r0, row0, row1, start, low, iy0 != iy15));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i + 8),
                            from_window(x8, y8, r0, row0, row1, start, low, iy0 != iy15));
        x = _mm256_add_epi32(x8, step_x);
        y = _mm256_add_epi32(y8, step_y);
      }
    }
    const int end = spare ? n : n - 7;
    if (!windows) {  // minified or steeply turned: no step of the row takes a window of eight
      for (; i < end; i += 8) {
        eight_apart<W>(row + i, base, sw, sh, x, y, fx + dfx * i, fy + dfy * i, dfx, dfy);
        x = _mm256_add_epi32(x, step_x);
        y = _mm256_add_epi32(y, step_y);
      }
    }
    for (; i < end; i += 8, x_first += x_step, y_first += y_step) {
      const int ix0 = x_first >> 16, ix7 = (x_first + x_span) >> 16;
      const int iy0 = y_first >> 16, iy7 = (y_first + y_span) >> 16;
      const int left = ix0 < ix7 ? ix0 : ix7;
      const int low = iy0 < iy7 ? iy0 : iy7;
      if (windows && static_cast<unsigned>(ix0) <= last_x && static_cast<unsigned>(ix7) <= last_x &&
          static_cast<unsigned>(iy0) <= last_y && static_cast<unsigned>(iy7) <= last_y) {
        const int start = left < window_end ? left : window_end;
        const Rgba8* r0 = base + static_cast<std::ptrdiff_t>(low) * sw + start;
        const __m256i row0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0));
        const __m256i row1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(r0 + sw));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), from_window(x, y, r0, row0, row1, start, low, iy0 != iy7));
      } else {
        sample_eight_apart<W>(row + i, base, sw, sh, x, y, fx + dfx * i, fy + dfy * i, dfx, dfy);
      }
      x = _mm256_add_epi32(x, step_x);
      y = _mm256_add_epi32(y, step_y);
    }
    fx += dfx * i;
    fy += dfy * i;
  }
  for (; i < n; ++i, fx += dfx, fy += dfy) row[i] = bilinear_packed<W>(base, sw, sh, fx, fy);
}

// Eight bilinear coverage samples from each pixel's texel pairs of the lower and the upper row
// (the left texel in the low 16 bits of its 32-bit lane, the right one in the high 16 bits). As
// the baseline's: (top·(256 − wy) + bottom·wy + 32768) >> 16, the rows by 16-bit multiply-adds,
// the columns in float (every product and sum an exact integer below 2^24).
__attribute__((always_inline)) inline __m256i coverage_from_pairs(__m256i lower, __m256i upper, __m256i x, __m256i y) {
  const __m256i byte = _mm256_set1_epi32(255), whole = _mm256_set1_epi32(256);
  const __m256 full = _mm256_set1_ps(256.0f), rounding = _mm256_set1_ps(32768.0f);
  const __m256i wx = _mm256_and_si256(_mm256_srli_epi32(x, 8), byte);
  const __m256i weights_x = _mm256_or_si256(_mm256_slli_epi32(wx, 16), _mm256_sub_epi32(whole, wx));
  const __m256 top = _mm256_cvtepi32_ps(_mm256_madd_epi16(lower, weights_x));
  const __m256 bottom = _mm256_cvtepi32_ps(_mm256_madd_epi16(upper, weights_x));
  const __m256 wy = _mm256_cvtepi32_ps(_mm256_and_si256(_mm256_srli_epi32(y, 8), byte));
  const __m256 sum =
      _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(top, _mm256_sub_ps(full, wy)), _mm256_mul_ps(bottom, wy)), rounding);
  return _mm256_srli_epi32(_mm256_cvttps_epi32(sum), 16);
}

// Bilinear coverage samples of a row, eight pixels a step. Where the eight read at most sixteen
// texels across in at most two texel rows (glyphs near 1:1, straight or a little turned), sixteen
// bytes of each mask row are loaded once and the texel pairs go to their pixels by byte shuffles;
// elsewhere each pixel's pairs come with one 32-bit gather a row, so the four bytes read must lie
// in the row: all eight pixels need ix <= width − 4.
template <WrapMode W>
void sample_bilinear_coverage(std::uint32_t* __restrict row, int n, bool spare, const std::uint8_t* mask, int sw, int sh,
                              std::int64_t fx, std::int64_t fy, std::int64_t dfx, std::int64_t dfy) {
  int i = 0;
  if ((n >= 8 || spare) && sw >= 4 && fits_32_bits(fx, dfx, n) && fits_32_bits(fy, dfy, n) && sw < 32768) {
    __m256i x = eight_coordinates(fx, dfx), y = eight_coordinates(fy, dfy);
    const __m256i step_x = _mm256_set1_epi32(static_cast<int>(dfx * 8)), step_y = _mm256_set1_epi32(static_cast<int>(dfy * 8));
    const __m256i end_x = _mm256_set1_epi32(sw - 3), end_y = _mm256_set1_epi32(sh - 1);
    const __m256i to_offset = _mm256_set1_epi32(1 | (sw << 16));
    // Bytes 0 and 1 of each 32-bit lane into its two 16-bit halves.
    const __m256i spread = _mm256_setr_epi8(0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1, 0, -1, 1, -1, 4,
                                            -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1);
    const auto* lower_rows = reinterpret_cast<const int*>(mask);
    const auto* upper_rows = reinterpret_cast<const int*>(mask + sw);
    // As in sample_bilinear: the first and the last pixel of a step bound its texels.
    auto x_first = static_cast<std::int32_t>(fx), y_first = static_cast<std::int32_t>(fy);
    const auto x_span = static_cast<std::int32_t>(dfx * 7), y_span = static_cast<std::int32_t>(dfy * 7);
    const auto x_step = static_cast<std::int32_t>(dfx * 8), y_step = static_cast<std::int32_t>(dfy * 8);
    const bool windows = sw >= 16 && magnitude(dfx) * 7 < 14 * 65536 && magnitude(dfy) * 7 < 65536;
    const int window_end = sw - 16;  // the last texel a window of sixteen may start at
    const auto last_x = static_cast<unsigned>(sw - 2), last_y = static_cast<unsigned>(sh - 2);
    // A pixel's shuffle control from its window position `at` (0..14): bytes at, at + 1, each
    // followed by a zeroing byte.
    const __m256i pair_control = _mm256_set1_epi32(static_cast<int>(0x80018000u));
    for (; i + 8 <= n || (spare && i < n); i += 8, x_first += x_step, y_first += y_step) {
      const int ix0 = x_first >> 16, ix7 = (x_first + x_span) >> 16;
      const int iy0 = y_first >> 16, iy7 = (y_first + y_span) >> 16;
      if (windows && static_cast<unsigned>(ix0) <= last_x && static_cast<unsigned>(ix7) <= last_x &&
          static_cast<unsigned>(iy0) <= last_y && static_cast<unsigned>(iy7) <= last_y) {
        const int left = ix0 < ix7 ? ix0 : ix7;
        const int low = iy0 < iy7 ? iy0 : iy7;
        const int start = left < window_end ? left : window_end;
        const std::uint8_t* r0 = mask + static_cast<std::ptrdiff_t>(low) * sw + start;
        const __m256i at = _mm256_sub_epi32(_mm256_srai_epi32(x, 16), _mm256_set1_epi32(start));
        const __m256i pick = _mm256_add_epi32(_mm256_add_epi32(at, _mm256_slli_epi32(at, 16)), pair_control);
        auto window = [](const std::uint8_t* p) {  // sixteen bytes in both halves (shuffles stay in their half)
          return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        };
        __m256i lower = _mm256_shuffle_epi8(window(r0), pick), upper = _mm256_shuffle_epi8(window(r0 + sw), pick);
        if (iy0 != iy7) {
          // The pixels past the step's first texel row read the next two rows.
          const __m256i later = _mm256_cmpgt_epi32(_mm256_srai_epi32(y, 16), _mm256_set1_epi32(low));
          lower = _mm256_blendv_epi8(lower, upper, later);
          upper = _mm256_blendv_epi8(upper, _mm256_shuffle_epi8(window(r0 + 2 * sw), pick), later);
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), coverage_from_pairs(lower, upper, x, y));
      } else if (const __m256i ix = _mm256_srai_epi32(x, 16), iy = _mm256_srai_epi32(y, 16);
                 all_inside(ix, iy, end_x, end_y)) {
        const __m256i offsets = _mm256_madd_epi16(_mm256_or_si256(ix, _mm256_slli_epi32(iy, 16)), to_offset);
        const __m256i lower = _mm256_shuffle_epi8(_mm256_i32gather_epi32(lower_rows, offsets, 1), spread);
        const __m256i upper = _mm256_shuffle_epi8(_mm256_i32gather_epi32(upper_rows, offsets, 1), spread);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + i), coverage_from_pairs(lower, upper, x, y));
      } else {
        for (int k = 0; k < 8; ++k)
          row[i + k] = bilinear_coverage<W>(mask, fx + dfx * (i + k), fy + dfy * (i + k), sw, sh);
      }
      x = _mm256_add_epi32(x, step_x);
      y = _mm256_add_epi32(y, step_y);
    }
    fx += dfx * i;
    fy += dfy * i;
  }
  for (; i < n; ++i, fx += dfx, fy += dfy) row[i] = bilinear_coverage<W>(mask, fx, fy, sw, sh);
}

// Eight packed pixels × their factors (0..256 in both 16-bit halves of each 32-bit lane) / 256,
// rounded: scale_packed on eight pixels (the unpacks and the pack keep the order).
inline __m256i scale_eight(__m256i pixels, __m256i factors) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i half = _mm256_set1_epi16(128);
  __m256i lo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(pixels, zero), _mm256_unpacklo_epi32(factors, factors));
  __m256i hi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(pixels, zero), _mm256_unpackhi_epi32(factors, factors));
  lo = _mm256_srli_epi16(_mm256_add_epi16(lo, half), 8);
  hi = _mm256_srli_epi16(_mm256_add_epi16(hi, half), 8);
  return _mm256_packus_epi16(lo, hi);
}

void tint_uniform(std::uint32_t* __restrict row, int n, std::uint32_t f) {
  int i = 0;
  const __m256i factors = _mm256_set1_epi32(static_cast<int>(f | (f << 16)));
  for (; i < n; i += 8) {  // whole steps: the row buffer has room past n
    auto* at = reinterpret_cast<__m256i*>(row + i);
    _mm256_storeu_si256(at, scale_eight(_mm256_loadu_si256(at), factors));
  }
}

void tint_channels(std::uint32_t* __restrict row, int n, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                   std::uint32_t a) {
  int i = 0;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i half = _mm256_set1_epi16(128);
  const __m256i factors = _mm256_set1_epi64x(static_cast<long long>(r | (g << 16) | (std::uint64_t{b} << 32) | (std::uint64_t{a} << 48)));
  for (; i < n; i += 8) {  // whole steps: the row buffer has room past n
    auto* at = reinterpret_cast<__m256i*>(row + i);
    const __m256i pixels = _mm256_loadu_si256(at);
    __m256i lo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(pixels, zero), factors);
    __m256i hi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(pixels, zero), factors);
    lo = _mm256_srli_epi16(_mm256_add_epi16(lo, half), 8);
    hi = _mm256_srli_epi16(_mm256_add_epi16(hi, half), 8);
    _mm256_storeu_si256(at, _mm256_packus_epi16(lo, hi));
  }
}

// As the baseline's: colour × (c + c / 128) / 256 for every coverage value (255 and above: the colour).
inline __m256i coloured(__m256i coverage, __m256i colours, __m256i top) {
  const __m256i c = _mm256_min_epu32(coverage, top);
  const __m256i f = _mm256_add_epi32(c, _mm256_srli_epi32(c, 7));
  return scale_eight(colours, _mm256_or_si256(f, _mm256_slli_epi32(f, 16)));
}

void coverage_colour(std::uint32_t* __restrict row, int n, std::uint32_t colour) {
  const __m256i colours = _mm256_set1_epi32(static_cast<int>(colour));
  const __m256i top = _mm256_set1_epi32(255);
  for (int i = 0; i < n; i += 8) {  // whole steps: the row buffer has room past n
    auto* at = reinterpret_cast<__m256i*>(row + i);
    _mm256_storeu_si256(at, coloured(_mm256_loadu_si256(at), colours, top));
  }
}

// Eight pixels at a time onto an opaque target: d · (255 − sa) / 255, exactly rounded, plus s,
// the source's eight from source(i); a last step of fewer than eight reads and writes only its own
// target pixels (masked).
template <typename Source>
__attribute__((always_inline)) inline void composite_over_with(Rgba8* __restrict out,
                                                               const std::uint16_t* __restrict weights, int n,
                                                               int whole_from, int whole_to, Source source) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  const __m256i all = _mm256_set1_epi32(255);
  const __m256i half = _mm256_set1_epi16(128);
  const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  for (int i = 0; i < n; i += 8) {
    __m256i sv = source(i);
    if (weights && !(i >= whole_from && i + 8 <= whole_to)) {
      const __m256i w = _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + i)));
      sv = scale_eight(sv, _mm256_or_si256(w, _mm256_slli_epi32(w, 16)));
    }
    const bool whole = n - i >= 8;
    const __m256i mine = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), lanes);
    // Wholly transparent sources leave every target pixel as it is, wholly opaque ones replace it
    // (as `over` does, whatever the target).
    const __m256i source_alpha = _mm256_and_si256(sv, alpha);
    if (_mm256_testz_si256(source_alpha, mine)) continue;
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_or_si256(source_alpha, _mm256_andnot_si256(mine, alpha)), alpha)) ==
        -1) {
      if (whole) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), sv);
      else _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), mine, sv);
      continue;
    }
    __m256i dv = whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + i))
                       : _mm256_maskload_epi32(reinterpret_cast<const int*>(out + i), mine);
    dv = _mm256_or_si256(dv, _mm256_andnot_si256(mine, alpha));  // the lanes past n pass as opaque
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_and_si256(dv, alpha), alpha)) != -1) {
      alignas(32) std::uint32_t scaled[8];
      _mm256_store_si256(reinterpret_cast<__m256i*>(scaled), sv);
      for (int k = 0; k < 8 && i + k < n; ++k) over(out + i + k, scaled[k]);
      continue;
    }
    const __m256i inv = _mm256_sub_epi32(all, _mm256_srli_epi32(sv, 24));
    const __m256i inv16 = _mm256_or_si256(inv, _mm256_slli_epi32(inv, 16));
    __m256i lo = _mm256_mullo_epi16(_mm256_unpacklo_epi8(dv, zero), _mm256_unpacklo_epi32(inv16, inv16));
    __m256i hi = _mm256_mullo_epi16(_mm256_unpackhi_epi8(dv, zero), _mm256_unpackhi_epi32(inv16, inv16));
    lo = _mm256_add_epi16(lo, half);
    hi = _mm256_add_epi16(hi, half);
    lo = _mm256_srli_epi16(_mm256_add_epi16(lo, _mm256_srli_epi16(lo, 8)), 8);
    hi = _mm256_srli_epi16(_mm256_add_epi16(hi, _mm256_srli_epi16(hi, 8)), 8);
    const __m256i res = _mm256_or_si256(_mm256_add_epi8(_mm256_packus_epi16(lo, hi), sv), alpha);
    if (whole) _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), res);
    else _mm256_maskstore_epi32(reinterpret_cast<int*>(out + i), mine, res);
  }
}

void composite_over(Rgba8* __restrict out, const std::uint32_t* __restrict src, const std::uint16_t* __restrict weights,
                    int n, int whole_from, int whole_to) {
  composite_over_with(out, weights, n, whole_from, whole_to,
                      [&](int i) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)); });
}

void colour_over(Rgba8* __restrict out, int n, std::uint32_t colour) {
  const __m256i colours = _mm256_set1_epi32(static_cast<int>(colour));
  composite_over_with(out, nullptr, n, 0, 0, [&](int) { return colours; });
}

void coverage_over(Rgba8* __restrict out, const std::uint32_t* __restrict coverage,
                   const std::uint16_t* __restrict weights, int n, int whole_from, int whole_to,
                   std::uint32_t colour) {
  const __m256i colours = _mm256_set1_epi32(static_cast<int>(colour));
  const __m256i top = _mm256_set1_epi32(255);
  composite_over_with(out, weights, n, whole_from, whole_to, [&](int i) {
    return coloured(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(coverage + i)), colours, top);
  });
}

// ---- coverage weights, eight pixels a step (as the baseline's four) ----

inline __m256 profile_share(const EdgeConstants& e, __m256 d) {
  const __m256 one = _mm256_set1_ps(1.0f), half = _mm256_set1_ps(e.half);
  const __m256 wholly = _mm256_cmp_ps(d, half, _CMP_GE_OQ);
  if (_mm256_movemask_ps(wholly) == 0xFF) return one;  // the common case: all eight well inside this edge
  const __m256 k = _mm256_set1_ps(e.inv_2pq);
  const __m256 r_in = _mm256_sub_ps(half, d), r_out = _mm256_add_ps(half, d);
  __m256 v = _mm256_add_ps(_mm256_set1_ps(0.5f), _mm256_mul_ps(d, _mm256_set1_ps(e.inv_p)));
  v = _mm256_blendv_ps(v, _mm256_mul_ps(_mm256_mul_ps(r_out, r_out), k),
                       _mm256_cmp_ps(d, _mm256_set1_ps(-e.linear_half), _CMP_LT_OQ));
  v = _mm256_blendv_ps(v, _mm256_sub_ps(one, _mm256_mul_ps(_mm256_mul_ps(r_in, r_in), k)),
                       _mm256_cmp_ps(d, _mm256_set1_ps(e.linear_half), _CMP_GT_OQ));
  v = _mm256_andnot_ps(_mm256_cmp_ps(d, _mm256_set1_ps(-e.half), _CMP_LE_OQ), v);
  return _mm256_blendv_ps(v, one, wholly);
}

inline __m256 pair_share(const EdgeConstants& e, __m256 u) {
  const __m256 to_pixels = _mm256_set1_ps(e.to_pixels);
  const __m256 inner = profile_share(e, _mm256_mul_ps(_mm256_sub_ps(u, _mm256_set1_ps(e.lo)), to_pixels));
  const __m256 outer = profile_share(e, _mm256_mul_ps(_mm256_sub_ps(_mm256_set1_ps(e.hi), u), to_pixels));
  return _mm256_max_ps(_mm256_sub_ps(_mm256_add_ps(inner, outer), _mm256_set1_ps(1.0f)), _mm256_setzero_ps());
}

// The weights of the eight pixels whose x are `pixels`.
inline std::uint32_t weights_of(const CoverageConstants& c, __m256i pixels, float rx, float ry, std::uint16_t* out) {
  const __m256 cx = _mm256_add_ps(_mm256_cvtepi32_ps(pixels), _mm256_set1_ps(0.5f));
  const __m256 qx = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(c.inv_a), cx), _mm256_set1_ps(rx));
  const __m256 qy = _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(c.inv_b), cx), _mm256_set1_ps(ry));
  const __m256 inside = _mm256_and_ps(
      _mm256_and_ps(_mm256_cmp_ps(qx, _mm256_set1_ps(c.x.outer_lo), _CMP_GT_OQ),
                    _mm256_cmp_ps(qx, _mm256_set1_ps(c.x.outer_hi), _CMP_LT_OQ)),
      _mm256_and_ps(_mm256_cmp_ps(qy, _mm256_set1_ps(c.y.outer_lo), _CMP_GT_OQ),
                    _mm256_cmp_ps(qy, _mm256_set1_ps(c.y.outer_hi), _CMP_LT_OQ)));
  const __m256 share = _mm256_mul_ps(pair_share(c.x, qx), pair_share(c.y, qy));
  const __m256i w = _mm256_and_si256(
      _mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(share, _mm256_set1_ps(256.0f)), _mm256_set1_ps(0.5f))),
      _mm256_castps_si256(inside));
  const __m128i words = _mm_packus_epi32(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), words);
  const int drawn = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(w, _mm256_setzero_si256())));
  const int full = _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpeq_epi32(w, _mm256_set1_epi32(256))));
  return static_cast<std::uint32_t>(drawn | (full << 8));
}

std::uint32_t coverage_weights(const CoverageConstants& c, int px, float rx, float ry, std::uint16_t* out) {
  return weights_of(c, _mm256_add_epi32(_mm256_set1_epi32(px), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7)), rx, ry, out);
}

std::uint32_t end_weights(const CoverageConstants& c, int left, int right, float rx, float ry, std::uint16_t* out) {
  return weights_of(c, _mm256_add_epi32(_mm256_setr_epi32(left, left, left, left, right, right, right, right),
                                        _mm256_setr_epi32(0, 1, 2, 3, 0, 1, 2, 3)),
                    rx, ry, out);
}

}  // namespace

const RasterizerKernels& avx2_kernels() {
  static const RasterizerKernels kernels{
      {sample_bilinear<WrapMode::Clamp>, sample_bilinear<WrapMode::Repeat>},
      {sample_bilinear_coverage<WrapMode::Clamp>, sample_bilinear_coverage<WrapMode::Repeat>},
      tint_uniform,
      tint_channels,
      coverage_colour,
      coverage_weights,
      8,
      end_weights,
      composite_over,
      coverage_over,
      colour_over,
  };
  return kernels;
}

}  // namespace gr::raster
