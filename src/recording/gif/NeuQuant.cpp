#include "recording/gif/NeuQuant.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <climits>
#include <immintrin.h>
#include <vector>

namespace gr {
namespace {

// The contest of 32 neurons at a time. It computes what PlainContest computes, in 16-bit lanes
// where the values allow (the vector contest keeps its network that way; see below) and with keys
// of 32 bits for the minimums: the smallest distance and its neuron are found together as the
// minimum of distance << 16 | neuron number, which also picks the lowest-numbered neuron among
// equals, as the one-at-a-time loop does. The frequency updates are element-wise.
//
// Value ranges, which the 16-bit lanes rely on:
// - A neuron component moves towards a sample by at most the whole distance, so it stays within
//   0..4080 (16 × 255); a distance is at most 3 × 4080 = 12240.
// - The bias is not kept: every step keeps bias + 1024 × freq at its starting value 1024 × 512
//   (the decay moves betafreq × 1024 from one to the other, a win adds 64 to freq and takes 65536
//   from the bias), so bias = 1024 × (512 − freq), and bias >> 12 is (512 − freq) >> 2, both
//   rounded down: −⌈f / 4⌉ with f = freq − 512.
// - freq starts at 512, never falls below it (the decay is 0 under 1024) and never passes 65536
//   (freq − (freq >> 10) + 64 is at most 65536 from there), so f is within 0..65024 and
//   ⌈f / 4⌉ = (f + 3) >> 2 at most 16256; the biased distance is at most 28496.
// - betafreq = (f + 512) >> 10 = ((f >> 1) + 256) >> 9, which stays within 16 bits.
// The decayed frequencies stay in registers until the winner's 64 is added, and are stored as
// whole vectors, so the next contest's loads take them straight from those stores. The
// minimums are taken as a tree, which keeps the chain from one sample to the next short.
using V16 = int __attribute__((vector_size(64)));
using S32 = short __attribute__((vector_size(64)));           // 32 neuron components
using U32 = unsigned short __attribute__((vector_size(64)));  // 32 frequencies less 512
using S16 = short __attribute__((vector_size(32)));           // 16 neuron components

// The lanes of a 16-bit interleave of two vectors of 32 (the low or high four of each group of
// eight, as the interleave instructions take them), for keys of 32 bits: the first vector's
// element in the low half, the second's in the high half.
#define GR_INTERLEAVE(lo)                                                                       \
  (lo) + 0, (lo) + 32, (lo) + 1, (lo) + 33, (lo) + 2, (lo) + 34, (lo) + 3, (lo) + 35, (lo) + 8,  \
      (lo) + 40, (lo) + 9, (lo) + 41, (lo) + 10, (lo) + 42, (lo) + 11, (lo) + 43, (lo) + 16,      \
      (lo) + 48, (lo) + 17, (lo) + 49, (lo) + 18, (lo) + 50, (lo) + 19, (lo) + 51, (lo) + 24,     \
      (lo) + 56, (lo) + 25, (lo) + 57, (lo) + 26, (lo) + 58, (lo) + 27, (lo) + 59

__attribute__((always_inline)) inline int VectorContest(const short* red, const short* green,
                                                        const short* blue, unsigned short* freq,
                                                        int r, int g, int b) {
  constexpr int n = NeuQuant::kNetSize;
  constexpr int kBlocks = n / 32;
  static_assert(n % 32 == 0, "the contest takes 32 neurons at a time");
  const S32 vr = static_cast<short>(r) - S32{};
  const S32 vg = static_cast<short>(g) - S32{};
  const S32 vb = static_cast<short>(b) - S32{};
  const U32 lanes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                     22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
  V16 best = INT_MAX - V16{}, best_biased = best;
  U32 decayed[kBlocks];
  for (int k = 0; k < kBlocks; ++k) {
    const int i = 32 * k;
    S32 nr, ng, nb;
    __builtin_memcpy(&nr, red + i, sizeof nr);
    __builtin_memcpy(&ng, green + i, sizeof ng);
    __builtin_memcpy(&nb, blue + i, sizeof nb);
    S32 dr = nr - vr, dg = ng - vg, db = nb - vb;
    dr = dr < 0 ? -dr : dr;
    dg = dg < 0 ? -dg : dg;
    db = db < 0 ? -db : db;
    const U32 dist = reinterpret_cast<U32>(dr + dg + db);  // at most 3 × 4080
    U32 f;
    __builtin_memcpy(&f, freq + i, sizeof f);
    const U32 biasdist = dist + ((f + 3) >> 2);
    decayed[k] = f - (((f >> 1) + 256) >> 9);
    // Keys of 32 bits, distance << 16 | neuron, in the lane order of an interleave.
    const U32 index = lanes + static_cast<unsigned short>(i);
    const V16 key_lo = reinterpret_cast<V16>(__builtin_shufflevector(index, dist, GR_INTERLEAVE(0)));
    const V16 key_hi = reinterpret_cast<V16>(__builtin_shufflevector(index, dist, GR_INTERLEAVE(4)));
    const V16 bkey_lo = reinterpret_cast<V16>(__builtin_shufflevector(index, biasdist, GR_INTERLEAVE(0)));
    const V16 bkey_hi = reinterpret_cast<V16>(__builtin_shufflevector(index, biasdist, GR_INTERLEAVE(4)));
    const V16 key = key_lo < key_hi ? key_lo : key_hi;
    const V16 bkey = bkey_lo < bkey_hi ? bkey_lo : bkey_hi;
    best = best < key ? best : key;
    best_biased = best_biased < bkey ? best_biased : bkey;
  }
  // Then across the lanes, halving the distance each time.
  const V16 first = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int half = 8; half > 0; half /= 2) {
    const V16 other = first ^ half;
    const V16 k = __builtin_shuffle(best, other), bk = __builtin_shuffle(best_biased, other);
    best = best < k ? best : k;
    best_biased = best_biased < bk ? best_biased : bk;
  }
  const int bestpos = best[0] & 0xFFFF;
  const int bestbiaspos = best_biased[0] & 0xFFFF;
  const U32 winner = static_cast<unsigned short>(bestpos) - U32{};
  for (int k = 0; k < kBlocks; ++k) {
    const U32 f = decayed[k] + ((lanes + static_cast<unsigned short>(32 * k) == winner) &
                                static_cast<unsigned short>(NeuQuant::kBeta));
    __builtin_memcpy(freq + 32 * k, &f, sizeof f);
  }
  return bestbiaspos;
}

// The nearest neuron over all 128 at once, giving what the green-index search gives. That search
// visits neurons in the order start, start - 1, start + 1, start - 2, ... and keeps the first one at
// the smallest distance; its stopping rules only skip neurons that cannot be strictly nearer. So
// its answer is the neuron with the smallest (distance, visiting rank), with rank 2t for neuron
// start + t and 2t + 1 for start - 1 - t. Distance (at most 765) and rank (at most 255) are
// computed in 16-bit lanes, 32 neurons at a time, and searched as one 32-bit key, distance << 16 |
// rank. Returns the position in the sorted network.
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) int NearestByRank(
    const short* red, const short* green, const short* blue, int start, int r, int g, int b) {
  const S32 vr = static_cast<short>(r) - S32{};
  const S32 vg = static_cast<short>(g) - S32{};
  const S32 vb = static_cast<short>(b) - S32{};
  const S32 lanes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                     22, 23, 24, 25, 26, 27, 28, 29, 30, 31};
  V16 best = INT_MAX - V16{};
  for (int i = 0; i < NeuQuant::kNetSize; i += 32) {
    S32 nr, ng, nb;
    __builtin_memcpy(&nr, red + i, sizeof nr);
    __builtin_memcpy(&ng, green + i, sizeof ng);
    __builtin_memcpy(&nb, blue + i, sizeof nb);
    S32 dr = nr - vr, dg = ng - vg, db = nb - vb;
    dr = dr < 0 ? -dr : dr;
    dg = dg < 0 ? -dg : dg;
    db = db < 0 ? -db : db;
    const S32 dist = dr + dg + db;                                  // at most 765
    const S32 above = lanes + static_cast<short>(i - start);        // t for neuron start + t
    const S32 rank = above >= 0 ? above * 2 : ~(above * 2);         // 2t + 1 for start - 1 - t
    const V16 lo = reinterpret_cast<V16>(__builtin_shufflevector(rank, dist, GR_INTERLEAVE(0)));
    const V16 hi = reinterpret_cast<V16>(__builtin_shufflevector(rank, dist, GR_INTERLEAVE(4)));
    const V16 key = lo < hi ? lo : hi;
    best = key < best ? key : best;
  }
  const V16 first = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int half = 8; half > 0; half /= 2) {
    const V16 other = __builtin_shuffle(best, first ^ half);
    best = best < other ? best : other;
  }
  const int rank = best[0] & 0xFFFF;
  return (rank & 1) == 0 ? start + rank / 2 : start - 1 - rank / 2;
}

// Moves the neighbours within `rad` positions of neuron `i` towards the sample, less the further
// they are (the plain path; the fast path moves whole blocks in MoveTowards). The neurons above and
// below `i` are disjoint, so each side is one simple loop; neighbour i ± m moves by rad_power[m] on
// either side, as in the published loop that walks both sides at once.
void MoveNeighbours(
    int* red, int* green, int* blue, const int* rad_power, int rad, int i, int r, int g, int b) {
  const int lo = std::max(i - rad, -1);
  const int hi = std::min(i + rad, NeuQuant::kNetSize);
  const int up = hi - i;  // neighbours i + 1 .. hi - 1
  for (int m = 1; m < up; ++m) {
    const int a = rad_power[m];
    const int j = i + m;
    red[j] -= (a * (red[j] - r)) / NeuQuant::kAlphaRadBias;
    green[j] -= (a * (green[j] - g)) / NeuQuant::kAlphaRadBias;
    blue[j] -= (a * (blue[j] - b)) / NeuQuant::kAlphaRadBias;
  }
  const int down = i - lo;  // neighbours i - 1 .. lo + 1
  for (int m = 1; m < down; ++m) {
    const int a = rad_power[m];
    const int k = i - m;
    red[k] -= (a * (red[k] - r)) / NeuQuant::kAlphaRadBias;
    green[k] -= (a * (green[k] - g)) / NeuQuant::kAlphaRadBias;
    blue[k] -= (a * (blue[k] - b)) / NeuQuant::kAlphaRadBias;
  }
}

// Moves neuron `j` and its neighbours within `rad` towards the sample in whole blocks of sixteen
// neurons. Neuron n moves by weights[min(|n - j|, 31)] / 2^18 of its distance to the sample:
// weights[0] is alpha × 256 (the winner's own step of alpha / 1024, the same quotient),
// weights[m] is rad_power[m] for 0 < m < rad, and the rest are 0, which leaves those neurons as
// they are. The step is computed in 32 bits (the products reach 2^30) and the neurons are written
// back in 16 as whole, aligned blocks, each half of a cache line that the next contest loads
// (measured faster than patching the moved neurons one by one, which makes those loads wait for
// the stores to reach the cache).
__attribute__((always_inline)) inline void MoveTowards(short* red, short* green, short* blue,
                                                      const int* weights, int rad, int j, int r,
                                                      int g, int b) {
  static_assert(NeuQuant::kInitRad <= 16 && NeuQuant::kNetSize >= 48);
  V16 near, far;
  __builtin_memcpy(&near, weights, sizeof near);
  __builtin_memcpy(&far, weights + 16, sizeof far);
  // (Widened from 16-bit broadcasts: GCC builds a 32-bit one here lane by lane.)
  const V16 vr = __builtin_convertvector(static_cast<short>(r) - S16{}, V16);
  const V16 vg = __builtin_convertvector(static_cast<short>(g) - S16{}, V16);
  const V16 vb = __builtin_convertvector(static_cast<short>(b) - S16{}, V16);
  const V16 lanes = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  // The neurons within the radius span 2 × rad − 1 ≤ 31 positions: one block for the winner alone,
  // two while rad ≤ 8, three above.
  const int blocks = rad == 0 ? 1 : rad <= 8 ? 2 : 3;
  // The first block holding j − rad + 1, which may be the block below the network; the last one
  // may be up to two above it (the arrays have room for both).
  const int first = (j - std::max(rad, 1) + 1) & ~15;
  short* const components[3] = {red, green, blue};
  const V16 targets[3] = {vr, vg, vb};
  for (int k = 0; k < blocks; ++k) {
    const int base = first + 16 * k;
    V16 m = lanes + (base - j);
    m = m < 0 ? -m : m;
    m = m < 31 ? m : 31;
    const V16 w = __builtin_shuffle(near, far, m);
    for (int c = 0; c < 3; ++c) {
      short* const block = components[c] + base;
      V16 v;
      for (int l = 0; l < 16; ++l) v[l] = block[l];
      v -= (w * (v - targets[c])) / NeuQuant::kAlphaRadBias;
      for (int l = 0; l < 16; ++l) block[l] = static_cast<short>(v[l]);
    }
  }
}

// Where the learning samples are: byte position `pix` of the top-down RGB picture, which is
// pixel pix / 3, i.e. column `col` of row `row` counted from the top of a frame read in place
// (kept up to date without dividing). Two cursors walk it: one at the sample being learnt, one
// ahead of it that fetches samples before they are needed (each is a cache miss).
struct SampleWalk {
  const std::uint8_t* picture;  // RGB bytes, or
  const Color32* frame;         // a frame's colours, rows bottom-up
  std::size_t width, height, length, step, step_rows, step_cols;
  struct Cursor {
    std::size_t pix = 0, row = 0, col = 0;
  } at, ahead;

  void Advance(Cursor& c) const {
    c.pix += step;
    c.row += step_rows;
    c.col += step_cols;
    if (c.col >= width) {
      c.col -= width;
      ++c.row;
    }
    if (c.pix >= length) {
      c.pix -= length;
      c.row -= height;  // the picture holds exactly `height` rows of `width` pixels
    }
  }
  const std::uint8_t* Address(const Cursor& c) const {
    if (frame) return &frame[(height - 1 - c.row) * width + c.col].r;
    return picture + c.pix;
  }
};

// Learns from the next `count` samples with the same alpha and radius: for each, the contest,
// then the winner and its neighbours move.
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default"))) void LearnSamples(
    short* red, short* green, short* blue, unsigned short* freq, const int* weights, int rad,
    SampleWalk& walk, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    __builtin_prefetch(walk.Address(walk.ahead));
    walk.Advance(walk.ahead);
    const std::uint8_t* sample = walk.Address(walk.at);
    walk.Advance(walk.at);
    const int r = sample[0] << NeuQuant::kNetBiasShift;
    const int g = sample[1] << NeuQuant::kNetBiasShift;
    const int b = sample[2] << NeuQuant::kNetBiasShift;
    const int j = VectorContest(red, green, blue, freq, r, g, b);
    MoveTowards(red, green, blue, weights, rad, j, r, g, b);
  }
}

// Maps sixteen pixels of a row at a time through the colour memo (see MapFrame): their memo
// slots are hashed and loaded together (a gather), and a block whose colours are all there is
// written at once; each pixel of a block whose colour is missing goes to `index_of`, in order.
// Returns how many pixels it mapped (a multiple of sixteen). For processors with AVX-512. The row
// mapped next, `next_row`, is fetched ahead: it is the one below in memory (rows are stored
// bottom-up), which the processor does not fetch ahead by itself (measured 18% faster).
template <class IndexOf>
__attribute__((target("avx512f"))) std::size_t MapRowSixteenAtATime(const Color32* row,
                                                                    const Color32* next_row,
                                                                    std::size_t width,
                                                                    std::uint8_t* out,
                                                                    const std::uint32_t* cache,
                                                                    int cache_bits,
                                                                    IndexOf& index_of) {
  using U16 = std::uint32_t __attribute__((vector_size(64)));
  const U16 lane15 = U16{} + 15;
  U16 last = U16{} + 0xFFFFFFFFu;  // matches no colour
  __m128i last_indices = _mm_setzero_si128();
  std::size_t x = 0;
  for (; x + 16 <= width; x += 16) {
    __builtin_prefetch(next_row + x);
    U16 words;
    std::memcpy(&words, row + x, sizeof words);
    const U16 key = words & 0x00FFFFFFu;
    if (_mm512_cmpeq_epi32_mask(reinterpret_cast<__m512i>(key), reinterpret_cast<__m512i>(last)) ==
        0xFFFF) {  // sixteen pixels of the colour before them
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), last_indices);
      continue;
    }
    last = __builtin_shuffle(key, lane15);
    const U16 slot = (key * 0x9E3779B1u) >> (32 - cache_bits);
    const U16 held = reinterpret_cast<U16>(_mm512_mask_i32gather_epi32(
        _mm512_setzero_si512(), 0xFFFF, reinterpret_cast<__m512i>(slot), cache, 4));
    const __mmask16 hit = _mm512_cmpeq_epi32_mask(
        reinterpret_cast<__m512i>((held >> 8) | (held & 0x80u) << 24), reinterpret_cast<__m512i>(key));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm512_maskz_cvtepi32_epi8(0xFFFF, reinterpret_cast<__m512i>(held)));
    if (hit != 0xFFFF) {
      for (unsigned missing = static_cast<std::uint16_t>(~hit); missing != 0; missing &= missing - 1) {
        const int j = std::countr_zero(missing);
        std::uint32_t word;
        std::memcpy(&word, row + x + j, sizeof word);
        out[x + j] = index_of(word, row[x + j]);
      }
    }
    last_indices = _mm_set1_epi8(static_cast<char>(out[x + 15]));
  }
  return x;
}

#undef GR_INTERLEAVE

}  // namespace

NeuQuant::NeuQuant(const GifFrame& frame, int sampleFactor, Contest contest)
    : NeuQuant(nullptr,
               3 * static_cast<std::size_t>(std::max(frame.Width, 0)) *
                   static_cast<std::size_t>(std::max(frame.Height, 0)),
               sampleFactor, contest) {
  frame_ = &frame;
}

NeuQuant::NeuQuant(const std::uint8_t* pixels, std::size_t byteCount, int sampleFactor,
                   Contest contest)
    : picture_(pixels),
      byte_count_(byteCount),
      sample_factor_(std::clamp(sampleFactor, 1, 100)),
      contest_(contest) {
  // Neurons start on the grey diagonal, evenly spaced, with equal frequency and no bias.
  for (int i = 0; i < kNetSize; ++i) {
    const int v = (i << (kNetBiasShift + 8)) / kNetSize;
    red_[i] = green_[i] = blue_[i] = v;
    net_red_[kPadBelow + i] = net_green_[kPadBelow + i] = net_blue_[kPadBelow + i] = static_cast<short>(v);
    freq_[i] = kIntBias / kNetSize;
    bias_[i] = 0;
  }
}

NeuQuant::ColourMap NeuQuant::Process() {
  Learn();
  Unbias();
  BuildIndex();
  for (int i = 0; i < kNetSize; ++i) {
    sorted_red_[i] = static_cast<short>(network_[i][0]);
    sorted_green_[i] = static_cast<short>(network_[i][1]);
    sorted_blue_[i] = static_cast<short>(network_[i][2]);
  }
  // The network is sorted by green now; entry i of the palette is the neuron that was number i.
  int where[kNetSize];
  for (int i = 0; i < kNetSize; ++i) where[network_[i][3]] = i;
  ColourMap map{};
  for (int i = 0; i < kNetSize; ++i) {
    const int* n = network_[where[i]];
    map[3 * i + 0] = static_cast<std::uint8_t>(n[0]);
    map[3 * i + 1] = static_cast<std::uint8_t>(n[1]);
    map[3 * i + 2] = static_cast<std::uint8_t>(n[2]);
  }
  return map;
}

int NeuQuant::sample_factor() const {
  return byte_count_ < static_cast<std::size_t>(kMinPictureBytes) ? 1 : sample_factor_;
}

int NeuQuant::learning_step() const {
  // A step that does not divide the picture size visits the pixels in a scattered order.
  if (byte_count_ < static_cast<std::size_t>(kMinPictureBytes)) return 3;
  if (byte_count_ % kPrime1 != 0) return 3 * kPrime1;
  if (byte_count_ % kPrime2 != 0) return 3 * kPrime2;
  if (byte_count_ % kPrime3 != 0) return 3 * kPrime3;
  return 3 * kPrime4;
}

// Finds the neuron closest to the sample (returned with the bias that favours rarely chosen
// neurons, so that every neuron gets to learn), and updates every neuron's frequency and bias.
int NeuQuant::PlainContest(int r, int g, int b) {
  int bestd = INT_MAX;
  int bestbiasd = INT_MAX;
  int bestpos = -1;
  int bestbiaspos = -1;
  for (int i = 0; i < kNetSize; ++i) {
    int dist = red_[i] - r;
    if (dist < 0) dist = -dist;
    int a = green_[i] - g;
    if (a < 0) a = -a;
    dist += a;
    a = blue_[i] - b;
    if (a < 0) a = -a;
    dist += a;
    if (dist < bestd) {
      bestd = dist;
      bestpos = i;
    }
    const int biasdist = dist - (bias_[i] >> (kIntBiasShift - kNetBiasShift));
    if (biasdist < bestbiasd) {
      bestbiasd = biasdist;
      bestbiaspos = i;
    }
    const int betafreq = freq_[i] >> kBetaShift;
    freq_[i] -= betafreq;
    bias_[i] += betafreq << kGammaShift;
  }
  freq_[bestpos] += kBeta;
  bias_[bestpos] -= kBetaGamma;
  return bestbiaspos;
}

void NeuQuant::AlterSingle(int alpha, int i, int r, int g, int b) {
  red_[i] -= (alpha * (red_[i] - r)) / kInitAlpha;
  green_[i] -= (alpha * (green_[i] - g)) / kInitAlpha;
  blue_[i] -= (alpha * (blue_[i] - b)) / kInitAlpha;
}

void NeuQuant::AlterNeighbours(int rad, int i, int r, int g, int b) {
  MoveNeighbours(red_, green_, blue_, rad_power_, rad, i, r, g, b);
}

void NeuQuant::Learn() {
  const int samplefac = sample_factor();
  const int alphadec = 30 + (samplefac - 1) / 3;
  const std::size_t lengthcount = byte_count_;
  const std::size_t samplepixels = lengthcount / (3 * static_cast<std::size_t>(samplefac));
  const std::size_t delta = std::max<std::size_t>(samplepixels / kLearningCycles, 1);
  const std::size_t step = static_cast<std::size_t>(learning_step());
  int alpha = kInitAlpha;
  int radius = kInitRadius;

  int rad = radius >> kRadiusBiasShift;
  if (rad <= 1) rad = 0;
  for (int i = 0; i < rad; ++i) rad_power_[i] = alpha * (((rad * rad - i * i) * kRadBias) / (rad * rad));
  // The step of each neuron by its distance from the winner, for the moves in whole blocks.
  alignas(64) int weights[32] = {};
  auto set_weights = [&] {
    weights[0] = alpha * kRadBias;
    for (int m = 1; m < 32; ++m) weights[m] = m < rad ? rad_power_[m] : 0;
  };
  set_weights();

  SampleWalk walk{picture_, frame_ ? frame_->Data.data() : nullptr, 1, 1, lengthcount, step, 0, 0, {}, {}};
  if (frame_) {
    walk.width = static_cast<std::size_t>(frame_->Width);
    walk.height = static_cast<std::size_t>(frame_->Height);
  }
  walk.step_rows = (step / 3) / walk.width;
  walk.step_cols = (step / 3) % walk.width;
  constexpr int kLookahead = 32;  // samples; 16 was measured 4% slower, 64 no faster
  for (int k = 0; k < kLookahead; ++k) walk.Advance(walk.ahead);

  // A cycle of `delta` samples learns with the same alpha and radius; both shrink after it.
  for (std::size_t i = 0; i < samplepixels;) {
    const std::size_t end = std::min(samplepixels, (i / delta + 1) * delta);
    if (contest_ == Contest::Plain) {
      for (; i < end; ++i) {
        const std::uint8_t* sample = walk.Address(walk.at);
        walk.Advance(walk.at);
        const int r = sample[0] << kNetBiasShift;
        const int g = sample[1] << kNetBiasShift;
        const int b = sample[2] << kNetBiasShift;
        const int j = PlainContest(r, g, b);
        AlterSingle(alpha, j, r, g, b);
        if (rad != 0) AlterNeighbours(rad, j, r, g, b);
      }
    } else {
      LearnSamples(net_red_ + kPadBelow, net_green_ + kPadBelow, net_blue_ + kPadBelow, net_freq_,
                   weights, rad, walk, end - i);
      i = end;
    }
    if (i % delta == 0) {
      alpha -= alpha / alphadec;
      radius -= radius / kRadiusDec;
      rad = radius >> kRadiusBiasShift;
      if (rad <= 1) rad = 0;
      for (int k = 0; k < rad; ++k)
        rad_power_[k] = alpha * (((rad * rad - k * k) * kRadBias) / (rad * rad));
      set_weights();
    }
  }
}

void NeuQuant::Unbias() {
  if (contest_ == Contest::Vector)
    for (int i = 0; i < kNetSize; ++i) {
      red_[i] = net_red_[kPadBelow + i];
      green_[i] = net_green_[kPadBelow + i];
      blue_[i] = net_blue_[kPadBelow + i];
    }
  for (int i = 0; i < kNetSize; ++i) {
    network_[i][0] = red_[i] >> kNetBiasShift;
    network_[i][1] = green_[i] >> kNetBiasShift;
    network_[i][2] = blue_[i] >> kNetBiasShift;
    network_[i][3] = i;  // remember the neuron's number before sorting
  }
}

// Sorts the network by green (selection sort, as published: the order of equal greens matters for
// the search) and records for each green value where the search should start.
void NeuQuant::BuildIndex() {
  int previouscol = 0;
  int startpos = 0;
  for (int i = 0; i < kNetSize; ++i) {
    int* p = network_[i];
    int smallpos = i;
    int smallval = p[1];
    for (int j = i + 1; j < kNetSize; ++j) {
      if (network_[j][1] < smallval) {
        smallpos = j;
        smallval = network_[j][1];
      }
    }
    if (i != smallpos) {
      int* q = network_[smallpos];
      for (int c = 0; c < 4; ++c) std::swap(p[c], q[c]);
    }
    if (smallval != previouscol) {
      net_index_[previouscol] = (startpos + i) >> 1;
      for (int j = previouscol + 1; j < smallval; ++j) net_index_[j] = i;
      previouscol = smallval;
      startpos = i;
    }
  }
  net_index_[previouscol] = (startpos + kMaxNetPos) >> 1;
  for (int j = previouscol + 1; j < 256; ++j) net_index_[j] = kMaxNetPos;
}

// Searches outwards from the green index in both directions at once; a direction stops as soon as
// the green difference alone is no better than the best distance found.
int NeuQuant::Map(int r, int g, int b) const {
  int bestd = 1000;
  int best = -1;
  int i = net_index_[g];
  int j = i - 1;
  while (i < kNetSize || j >= 0) {
    if (i < kNetSize) {
      const int* p = network_[i];
      int dist = p[1] - g;
      if (dist >= bestd) {
        i = kNetSize;
      } else {
        ++i;
        if (dist < 0) dist = -dist;
        int a = p[0] - r;
        if (a < 0) a = -a;
        dist += a;
        if (dist < bestd) {
          a = p[2] - b;
          if (a < 0) a = -a;
          dist += a;
          if (dist < bestd) {
            bestd = dist;
            best = p[3];
          }
        }
      }
    }
    if (j >= 0) {
      const int* p = network_[j];
      int dist = g - p[1];
      if (dist >= bestd) {
        j = -1;
      } else {
        --j;
        if (dist < 0) dist = -dist;
        int a = p[0] - r;
        if (a < 0) a = -a;
        dist += a;
        if (dist < bestd) {
          a = p[2] - b;
          if (a < 0) a = -a;
          dist += a;
          if (dist < bestd) {
            bestd = dist;
            best = p[3];
          }
        }
      }
    }
  }
  return best;
}

int NeuQuant::FastMap(int r, int g, int b) const {
  return network_[NearestByRank(sorted_red_, sorted_green_, sorted_blue_, net_index_[g], r, g, b)][3];
}

// Text clips repeat few colours over many pixels, so each distinct colour is searched once: a run
// of one colour reuses the last answer, and a direct-mapped table remembers recent colours. The
// table holds (colour << 8 | index); it starts filled with ones, whose index byte 0xFF no neuron
// has, so an empty slot never matches (not even white).
void NeuQuant::MapPixels(const std::uint8_t* rgb, std::size_t count, std::uint8_t* indices) const {
  std::vector<std::uint32_t> memo;
  MapPixels(rgb, count, indices, memo);
}

void NeuQuant::MapPixels(const std::uint8_t* rgb, std::size_t count, std::uint8_t* indices,
                         std::vector<std::uint32_t>& memo) const {
  constexpr int kCacheBits = 16;
  memo.assign(std::size_t{1} << kCacheBits, 0xFFFFFFFFu);
  std::uint32_t* const cache = memo.data();
  std::uint32_t last_colour = 0xFFFFFFFFu;  // matches no 24-bit colour
  std::uint8_t last_index = 0;
  for (std::size_t p = 0; p < count; ++p, rgb += 3) {
    const std::uint32_t colour = (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
    if (colour != last_colour) {
      std::uint32_t& slot = cache[(colour * 0x9E3779B1u) >> (32 - kCacheBits)];
      if ((slot >> 8) == colour && (slot & 0x80u) == 0) {
        last_index = static_cast<std::uint8_t>(slot & 0xFFu);
      } else {
        last_index = static_cast<std::uint8_t>(Map(rgb[0], rgb[1], rgb[2]));
        slot = (colour << 8) | last_index;
      }
      last_colour = colour;
    }
    indices[p] = last_index;
  }
}

}  // namespace gr

namespace gr {

// Like MapPixels, over the frame's RGBA words in place. A block of eight pixels that all have the
// colour of the previous pixel (the common case in flat areas) is filled at once. In a block that
// does not, every pixel is looked up in the memo without first testing whether its colour changed:
// in gradients and text edges that test would be a branch the processor mostly guesses wrong, and
// the lookup is cheaper than a wrong guess. Only a colour the memo does not hold is searched.
void NeuQuant::MapFrame(const GifFrame& frame, std::uint8_t* indices,
                        std::vector<std::uint32_t>& memo, Lanes lanes) const {
  constexpr int kCacheBits = 16;
  memo.assign(std::size_t{1} << kCacheBits, 0xFFFFFFFFu);
  std::uint32_t* const cache = memo.data();
  // The colour bytes of a word, whatever the byte order: alpha is the fourth byte in memory.
  constexpr bool kLittle = std::endian::native == std::endian::little;
  const std::uint32_t rgb_mask = kLittle ? 0x00FFFFFFu : 0xFFFFFF00u;
  // The memo key of a word: its 24 colour bits in the low bits.
  auto key_of = [](std::uint32_t word) { return kLittle ? word & 0x00FFFFFFu : word >> 8; };
  const std::size_t width = static_cast<std::size_t>(frame.Width);
  const std::size_t height = static_cast<std::size_t>(frame.Height);

  // The palette index of a word, from the memo or searched and remembered. The memo holds
  // (key << 8 | index); it starts filled with ones, whose index byte 0xFF no neuron has, so an
  // empty slot never matches (not even white).
  auto index_of = [&](std::uint32_t word, const Color32& c) -> std::uint8_t {
    const std::uint32_t key = key_of(word);
    std::uint32_t& slot = cache[(key * 0x9E3779B1u) >> (32 - kCacheBits)];
    const std::uint32_t held = slot;
    if ((held >> 8) == key && (held & 0x80u) == 0) return static_cast<std::uint8_t>(held);
    const auto index = static_cast<std::uint8_t>(FastMap(c.r, c.g, c.b));
    slot = (key << 8) | index;
    return index;
  };

  static const bool kSixteenAtATime = kLittle && __builtin_cpu_supports("avx512f");
  if (kSixteenAtATime && lanes == Lanes::Widest) {
    for (std::size_t y = 0; y < height; ++y) {
      const Color32* row = frame.Data.data() + (height - 1 - y) * width;
      std::uint8_t* out = indices + y * width;
      const Color32* next_row = y + 1 < height ? row - width : row;
      for (std::size_t x = MapRowSixteenAtATime(row, next_row, width, out, cache, kCacheBits, index_of);
           x < width; ++x) {
        std::uint32_t word;
        std::memcpy(&word, row + x, sizeof word);
        out[x] = index_of(word, row[x]);
      }
    }
    return;
  }

  std::uint32_t last_colour = 0xFFFFFFFFu;  // matches no masked word
  std::uint8_t last_index = 0;
  for (std::size_t y = 0; y < height; ++y) {
    const Color32* row = frame.Data.data() + (height - 1 - y) * width;
    std::uint8_t* out = indices + y * width;
    std::size_t x = 0;
    for (; x + 8 <= width; x += 8) {
      std::uint32_t words[8];
      std::memcpy(words, row + x, sizeof words);
      std::uint32_t diff = 0;
      for (int j = 0; j < 8; ++j) diff |= (words[j] & rgb_mask) ^ last_colour;
      if (diff == 0) {
        std::memset(out + x, last_index, 8);
        continue;
      }
      for (std::size_t j = 0; j < 8; ++j) out[x + j] = index_of(words[j], row[x + j]);
      last_colour = words[7] & rgb_mask;
      last_index = out[x + 7];
    }
    for (; x < width; ++x) {
      std::uint32_t word;
      std::memcpy(&word, row + x, sizeof word);
      if ((word & rgb_mask) != last_colour) {
        last_index = index_of(word, row[x]);
        last_colour = word & rgb_mask;
      }
      out[x] = last_index;
    }
  }
}

}  // namespace gr
