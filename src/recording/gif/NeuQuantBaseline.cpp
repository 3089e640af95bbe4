// NeuQuant's kernels for every x86-64 processor: 128-bit SSE2 registers, eight neurons (16-bit) or
// four keys (32-bit) a vector. The mapping looks colours up in the memo one pixel at a time; a
// block of eight pixels of the colour before them is filled at once, and the row mapped next is
// fetched ahead (it is the one below in memory, which the processor does not fetch by itself).
#include <emmintrin.h>

#include <cstddef>
#include <cstdint>

#include "recording/gif/NeuQuantKernels.h"

namespace gr::neuquant {
namespace {

constexpr int kWidth = 16;
using S16 = short __attribute__((vector_size(kWidth)));
using U16 = unsigned short __attribute__((vector_size(kWidth)));
using I32 = int __attribute__((vector_size(kWidth)));

inline I32 interleave_lo(U16 a, U16 b) {
  return reinterpret_cast<I32>(_mm_unpacklo_epi16(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
}
inline I32 interleave_hi(U16 a, U16 b) {
  return reinterpret_cast<I32>(_mm_unpackhi_epi16(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
}
inline int lowest(I32 keys) {
  __m128i k = reinterpret_cast<__m128i>(keys);
  __m128i other = _mm_shuffle_epi32(k, 0x4E);  // the halves swapped
  k = reinterpret_cast<__m128i>(reinterpret_cast<I32>(k) < reinterpret_cast<I32>(other) ? reinterpret_cast<I32>(k) : reinterpret_cast<I32>(other));
  other = _mm_shuffle_epi32(k, 0xB1);  // neighbours swapped
  k = reinterpret_cast<__m128i>(reinterpret_cast<I32>(k) < reinterpret_cast<I32>(other) ? reinterpret_cast<I32>(k) : reinterpret_cast<I32>(other));
  return _mm_cvtsi128_si32(k);
}
inline U16 multiply_high(U16 a, U16 b) {
  return reinterpret_cast<U16>(_mm_mulhi_epu16(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
}
inline U16 average(U16 a, U16 b) {
  return reinterpret_cast<U16>(_mm_avg_epu16(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
}
inline S16 signed_like(S16 m, S16 d) {
  const S16 sign = d >> 15;  // all ones where d is negative
  return (m ^ sign) - sign;
}
inline U16 select(U16 mask, U16 a, U16 b) { return (a & mask) | (b & ~mask); }

// Minimums per lane in 16 bits (NeuQuantLanes.h): the contest measured faster on this path.
constexpr bool kLaneMinimums = true;

#include "recording/gif/NeuQuantLanes.h"

// Like the wider paths, but each pixel whose colour is not the one before it is looked up alone.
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
  std::uint32_t last_colour = 0xFFFFFFFFu;  // matches no colour key
  std::uint8_t last_index = 0;
  for (std::size_t y = 0; y < height; ++y) {
    const Color32* row = colours + (height - 1 - y) * width;
    const Color32* next_row = y + 1 < height ? row - width : row;
    std::uint8_t* out = indices + y * width;
    std::size_t x = 0;
    // A block of eight pixels that all have the colour of the previous pixel (the common case in
    // flat areas) is filled at once. In a block that does not, every pixel is looked up in the
    // memo without first testing whether its colour changed: in gradients and text edges that test
    // would be a branch the processor mostly guesses wrong, and the lookup is cheaper.
    for (; x + 8 <= width; x += 8) {
      _mm_prefetch(reinterpret_cast<const char*>(next_row + x), _MM_HINT_T0);
      std::uint32_t keys[8];
      __builtin_memcpy(keys, row + x, sizeof keys);
      std::uint32_t diff = 0;
      for (int j = 0; j < 8; ++j) {
        keys[j] &= 0x00FFFFFFu;  // alpha is the fourth byte: the high one of a little-endian word
        diff |= keys[j] ^ last_colour;
      }
      if (diff == 0) {
        for (int j = 0; j < 8; ++j) out[x + j] = last_index;
        continue;
      }
      for (int j = 0; j < 8; ++j) out[x + j] = index_of(keys[j], row[x + j]);
      last_colour = keys[7];
      last_index = out[x + 7];
    }
    for (; x < width; ++x) {
      std::uint32_t key;
      __builtin_memcpy(&key, row + x, sizeof key);
      key &= 0x00FFFFFFu;
      if (key != last_colour) {
        last_index = index_of(key, row[x]);
        last_colour = key;
      }
      out[x] = last_index;
    }
  }
}

constexpr NeuQuantKernels kKernels{learn, nearest, map_frame};

}  // namespace

const NeuQuantKernels& baseline_kernels() { return kKernels; }

}  // namespace gr::neuquant
