// NeuQuant's kernels for processors with AVX2 (x86-64-v3): 256-bit registers, sixteen neurons
// (16-bit) or eight keys (32-bit) a vector, and the mapping's memo looked up eight pixels at a time
// with a gather.
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "recording/gif/NeuQuantKernels.h"

namespace gr::neuquant {
namespace {

constexpr int kWidth = 32;
using S16 = short __attribute__((vector_size(kWidth)));
using U16 = unsigned short __attribute__((vector_size(kWidth)));
using I32 = int __attribute__((vector_size(kWidth)));
using U32 = std::uint32_t __attribute__((vector_size(kWidth)));

inline __m256i raw(auto v) { return reinterpret_cast<__m256i>(v); }

inline I32 interleave_lo(U16 a, U16 b) { return reinterpret_cast<I32>(_mm256_unpacklo_epi16(raw(a), raw(b))); }
inline I32 interleave_hi(U16 a, U16 b) { return reinterpret_cast<I32>(_mm256_unpackhi_epi16(raw(a), raw(b))); }
inline int lowest(I32 keys) {
  __m128i k = _mm_min_epi32(_mm256_castsi256_si128(raw(keys)), _mm256_extracti128_si256(raw(keys), 1));
  k = _mm_min_epi32(k, _mm_shuffle_epi32(k, 0x4E));
  k = _mm_min_epi32(k, _mm_shuffle_epi32(k, 0xB1));
  return _mm_cvtsi128_si32(k);
}
inline U16 multiply_high(U16 a, U16 b) { return reinterpret_cast<U16>(_mm256_mulhi_epu16(raw(a), raw(b))); }
inline U16 average(U16 a, U16 b) { return reinterpret_cast<U16>(_mm256_avg_epu16(raw(a), raw(b))); }
inline S16 signed_like(S16 m, S16 d) { return reinterpret_cast<S16>(_mm256_sign_epi16(raw(m), raw(d))); }
inline U16 select(U16 mask, U16 a, U16 b) { return reinterpret_cast<U16>(_mm256_blendv_epi8(raw(b), raw(a), raw(mask))); }

// Minimums per lane in 16 bits (NeuQuantLanes.h): the contest measured faster on this path.
constexpr bool kLaneMinimums = true;

#include "recording/gif/NeuQuantLanes.h"

// Eight pixels of a row at a time: a block of the colour before it is filled at once; otherwise
// their memo slots are hashed and loaded together (a gather), and each pixel whose colour is
// missing is searched, in order. The row mapped next is fetched ahead: it is the one below in
// memory (rows are stored bottom-up), which the processor does not fetch ahead by itself.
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
  // The low byte of each 32-bit lane, to the low four bytes of each 128-bit half.
  const __m256i low_bytes = _mm256_setr_epi8(0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                             0, 4, 8, 12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
  const U32 lane7 = U32{} + 7;
  for (std::size_t y = 0; y < height; ++y) {
    const Color32* row = colours + (height - 1 - y) * width;
    const Color32* next_row = y + 1 < height ? row - width : row;
    std::uint8_t* out = indices + y * width;
    U32 last = U32{} + 0xFFFFFFFFu;  // matches no colour
    std::uint64_t last_indices = 0;
    std::size_t x = 0;
    for (; x + 8 <= width; x += 8) {
      _mm_prefetch(reinterpret_cast<const char*>(next_row + x), _MM_HINT_T0);
      const U32 key = load<U32>(row + x) & 0x00FFFFFFu;
      if (_mm256_movemask_epi8(raw(key == last)) == -1) {  // eight pixels of the colour before them
        store(out + x, last_indices);
        continue;
      }
      last = reinterpret_cast<U32>(_mm256_permutevar8x32_epi32(raw(key), raw(lane7)));
      const U32 slot = (key * kMemoHash) >> (32 - kMemoBits);
      const U32 held = reinterpret_cast<U32>(
          _mm256_i32gather_epi32(reinterpret_cast<const int*>(memo), raw(slot), 4));
      const unsigned hit = static_cast<unsigned>(
          _mm256_movemask_ps(reinterpret_cast<__m256>(raw(((held >> 8) | (held & 0x80u) << 24) == key))));
      const __m256i picked = _mm256_shuffle_epi8(raw(held), low_bytes);
      const __m128i both = _mm_unpacklo_epi32(_mm256_castsi256_si128(picked), _mm256_extracti128_si256(picked, 1));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), both);
      for (unsigned missing = ~hit & 0xFFu; missing != 0; missing &= missing - 1) {
        const int j = __builtin_ctz(missing);
        out[x + j] = index_of(key[j], row[x + j]);
      }
      last_indices = 0x0101010101010101ull * out[x + 7];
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

const NeuQuantKernels& avx2_kernels() { return kKernels; }

}  // namespace gr::neuquant
