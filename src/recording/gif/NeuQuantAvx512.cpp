// NeuQuant's kernels for processors with AVX-512 (x86-64-v4: F, BW, CD, DQ, VL): 512-bit
// registers, thirty-two neurons (16-bit) or sixteen keys (32-bit) a vector, and the mapping's
// memo looked up sixteen pixels at a time with a gather.
// GCC 12 reports the deliberately undefined halves inside its own AVX-512 intrinsics (extracting
// 256 bits, reducing) as uninitialised; the warning is about the header, not this code.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop

#include <cstddef>
#include <cstdint>

#include "recording/gif/NeuQuantKernels.h"

namespace gr::neuquant {
namespace {

constexpr int kWidth = 64;
using S16 = short __attribute__((vector_size(kWidth)));
using U16 = unsigned short __attribute__((vector_size(kWidth)));
using I32 = int __attribute__((vector_size(kWidth)));
using U32 = std::uint32_t __attribute__((vector_size(kWidth)));

inline __m512i raw(auto v) { return reinterpret_cast<__m512i>(v); }

inline I32 interleave_lo(U16 a, U16 b) { return reinterpret_cast<I32>(_mm512_unpacklo_epi16(raw(a), raw(b))); }
inline I32 interleave_hi(U16 a, U16 b) { return reinterpret_cast<I32>(_mm512_unpackhi_epi16(raw(a), raw(b))); }
inline int lowest(I32 keys) { return _mm512_reduce_min_epi32(raw(keys)); }
inline U16 multiply_high(U16 a, U16 b) { return reinterpret_cast<U16>(_mm512_mulhi_epu16(raw(a), raw(b))); }
inline U16 average(U16 a, U16 b) { return reinterpret_cast<U16>(_mm512_avg_epu16(raw(a), raw(b))); }
inline S16 signed_like(S16 m, S16 d) {
  return reinterpret_cast<S16>(_mm512_mask_sub_epi16(raw(m), _mm512_movepi16_mask(raw(d)), _mm512_setzero_si512(), raw(m)));
}
inline U16 select(U16 mask, U16 a, U16 b) {
  return reinterpret_cast<U16>(_mm512_mask_blend_epi16(_mm512_movepi16_mask(raw(mask)), raw(b), raw(a)));
}

// 32-bit keys block by block (NeuQuantLanes.h): the minimums per lane are not measured on an
// AVX-512 processor yet.
constexpr bool kLaneMinimums = false;

#include "recording/gif/NeuQuantLanes.h"

// Sixteen pixels of a row at a time, as the AVX2 path does eight (see there).
void map_frame(const SortedNetwork& net, const Color32* colours, std::size_t width, std::size_t height,
               std::uint8_t* indices, std::uint32_t* memo) {
  for (std::size_t i = 0; i < (std::size_t{1} << kMemoBits); ++i) memo[i] = 0xFFFFFFFFu;
  auto index_of = [&](std::uint32_t key, const Color32& c) -> std::uint8_t {
    std::uint32_t& slot = memo[(key * kMemoHash) >> (32 - kMemoBits)];
    const std::uint32_t held = slot;
    if ((held >> 8) == key && (held & 0x80u) == 0) return static_cast<std::uint8_t>(held);
    const auto index = static_cast<std::uint8_t>(nearest(net, c.r, c.g, c.b));
    slot = (key << 8) | index;
    return index;
  };
  const __m512i lane15 = _mm512_set1_epi32(15);
  for (std::size_t y = 0; y < height; ++y) {
    const Color32* row = colours + (height - 1 - y) * width;
    const Color32* next_row = y + 1 < height ? row - width : row;
    std::uint8_t* out = indices + y * width;
    __m512i last = _mm512_set1_epi32(-1);  // matches no colour
    __m128i last_indices = _mm_setzero_si128();
    std::size_t x = 0;
    for (; x + 16 <= width; x += 16) {
      _mm_prefetch(reinterpret_cast<const char*>(next_row + x), _MM_HINT_T0);
      const U32 key = load<U32>(row + x) & 0x00FFFFFFu;
      if (_mm512_cmpeq_epi32_mask(raw(key), last) == 0xFFFF) {  // sixteen pixels of the colour before them
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), last_indices);
        continue;
      }
      last = _mm512_permutexvar_epi32(lane15, raw(key));
      const U32 slot = (key * kMemoHash) >> (32 - kMemoBits);
      const U32 held = reinterpret_cast<U32>(_mm512_i32gather_epi32(raw(slot), memo, 4));
      const unsigned hit = _mm512_cmpeq_epi32_mask(raw((held >> 8) | (held & 0x80u) << 24), raw(key));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm512_cvtepi32_epi8(raw(held)));
      for (unsigned missing = ~hit & 0xFFFFu; missing != 0; missing &= missing - 1) {
        const int j = __builtin_ctz(missing);
        out[x + j] = index_of(key[j], row[x + j]);
      }
      last_indices = _mm_set1_epi8(static_cast<char>(out[x + 15]));
    }
    for (; x < width; ++x) {
      std::uint32_t key;
      __builtin_memcpy(&key, row + x, sizeof key);
      out[x] = index_of(key & 0x00FFFFFFu, row[x]);
    }
  }
}

constexpr NeuQuantKernels kKernels{learn, nearest, map_frame};

}  // namespace

const NeuQuantKernels& avx512_kernels() { return kKernels; }

}  // namespace gr::neuquant
