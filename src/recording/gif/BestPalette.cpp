#include "recording/gif/BestPalette.h"

#include <algorithm>
#include <array>
#include <climits>

namespace gr {
namespace {

constexpr int kColours = NeuQuant::kNetSize;
constexpr std::uint64_t kEmpty = ~std::uint64_t{0};
constexpr std::size_t kStartSamples = 12000;

std::uint32_t key_of(const Color32& c) {
  return static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b;
}
std::uint32_t hash_of(std::uint32_t key, int bits) { return (key * 0x9E3779B1u) >> (32 - bits); }

// The histogram: an open-addressing table of the distinct colours (it doubles when half full) and
// their list in the order first seen.
class Histogram {
 public:
  explicit Histogram(BestPalette::Buffers& b) : b_(b) {
    b_.colours.clear();
    b_.counts.clear();
    bits_ = 15;
    b_.table.assign(std::size_t{1} << bits_, kEmpty);
  }

  // The number of the colour `key` in the distinct list, adding it when it is new.
  std::uint32_t add(std::uint32_t key) {
    const std::uint32_t mask = (1u << bits_) - 1;
    for (std::uint32_t h = hash_of(key, bits_);; h = (h + 1) & mask) {
      const std::uint64_t slot = b_.table[h];
      if (slot == kEmpty) {
        const auto number = static_cast<std::uint32_t>(b_.colours.size());
        b_.table[h] = static_cast<std::uint64_t>(key) << 32 | number;
        b_.colours.push_back(key);
        b_.counts.push_back(0);
        if (2 * b_.colours.size() > b_.table.size()) grow();
        return number;
      }
      if (static_cast<std::uint32_t>(slot >> 32) == key) return static_cast<std::uint32_t>(slot);
    }
  }
 private:
  void grow() {
    ++bits_;
    b_.table.assign(std::size_t{1} << bits_, kEmpty);
    const std::uint32_t mask = (1u << bits_) - 1;
    for (std::uint32_t n = 0; n < b_.colours.size(); ++n) {
      std::uint32_t h = hash_of(b_.colours[n], bits_);
      while (b_.table[h] != kEmpty) h = (h + 1) & mask;
      b_.table[h] = static_cast<std::uint64_t>(b_.colours[n]) << 32 | n;
    }
  }

  BestPalette::Buffers& b_;
  int bits_;
};

// The palette sorted by green, for the nearest-colour search: a palette colour whose green alone is
// farther than the best distance so far cannot be nearer, so the search goes outwards from the
// colour's green and stops in each direction there.
class Search {
 public:
  explicit Search(const std::array<std::array<int, 3>, kColours>& palette) : palette_(palette) {
    std::array<int, kColours> order;
    for (int i = 0; i < kColours; ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return palette[a][1] < palette[b][1]; });
    for (int k = 0; k < kColours; ++k) {
      id_[k] = order[k];
      red_[k] = palette[order[k]][0];
      green_[k] = palette[order[k]][1];
      blue_[k] = palette[order[k]][2];
    }
    int k = 0;
    for (int g = 0; g < 256; ++g) {
      while (k < kColours && green_[k] < g) ++k;
      start_[g] = k;
    }
  }

  int distance(int id, int r, int g, int b) const {
    const int dr = palette_[id][0] - r, dg = palette_[id][1] - g, db = palette_[id][2] - b;
    return dr * dr + dg * dg + db * db;
  }

  // The nearest palette colour (squared distance; the lowest index among equals). `hint` is a
  // palette index to measure first (the colour's previous one), or -1.
  int nearest(int r, int g, int b, int hint, int* found_distance = nullptr) const {
    int best = INT_MAX, best_id = kColours;
    if (hint >= 0) {
      best = distance(hint, r, g, b);
      best_id = hint;
    }
    auto consider = [&](int k) {
      const int dr = red_[k] - r, dg = green_[k] - g, db = blue_[k] - b;
      const int d = dr * dr + dg * dg + db * db;
      if (d < best || (d == best && id_[k] < best_id)) {
        best = d;
        best_id = id_[k];
      }
    };
    for (int k = start_[g]; k < kColours; ++k) {
      const int dg = green_[k] - g;
      if (dg * dg > best) break;
      consider(k);
    }
    for (int k = start_[g] - 1; k >= 0; --k) {
      const int dg = g - green_[k];
      if (dg * dg > best) break;
      consider(k);
    }
    if (found_distance) *found_distance = best;
    return best_id;
  }

 private:
  const std::array<std::array<int, 3>, kColours>& palette_;
  std::array<int, kColours> id_{}, red_{}, green_{}, blue_{};
  std::array<int, 256> start_{};
};

}  // namespace

NeuQuant::ColourMap BestPalette::quantise(const GifFrame& frame, int sample_interval, Buffers& buffers,
                                          std::uint8_t* indices) {
  const auto width = static_cast<std::size_t>(frame.width);
  const auto height = static_cast<std::size_t>(frame.height);

  Histogram histogram(buffers);
  // Each pixel's distinct number is kept, so the mapping at the end needs no second lookup.
  buffers.numbers.resize(frame.pixels.size());
  {
    std::uint32_t last_key = 0xFFFFFFFFu, last_number = 0;
    std::uint32_t* number = buffers.numbers.data();
    std::uint32_t* count = nullptr;  // of the last colour (the list may move when a colour is added)
    for (const Color32& c : frame.pixels) {
      const std::uint32_t key = key_of(c);
      if (key != last_key) {
        last_number = histogram.add(key);
        last_key = key;
        count = &buffers.counts[last_number];
      }
      ++*count;
      *number++ = last_number;
    }
  }
  const std::size_t distinct = buffers.colours.size();
  std::vector<std::uint32_t>& colours = buffers.colours;
  std::vector<std::uint32_t>& counts = buffers.counts;
  std::vector<std::uint8_t>& cluster = buffers.cluster;

  // NeuQuant only starts the refinement, so it learns from at most about kStartSamples pixels of
  // a large frame: more would cost time the k-means passes then spend undoing its bias.
  const int start_factor =
      std::clamp(std::max<int>(sample_interval, static_cast<int>(frame.pixels.size() / kStartSamples)), 1, 100);
  NeuQuant start(frame, start_factor);
  const NeuQuant::ColourMap learnt = start.process();
  std::array<std::array<int, 3>, kColours> palette;
  for (int i = 0; i < kColours; ++i) palette[i] = {learnt[3 * i], learnt[3 * i + 1], learnt[3 * i + 2]};

  auto rgb = [&](std::size_t n, int& r, int& g, int& b) {
    r = static_cast<int>(colours[n] >> 16);
    g = static_cast<int>(colours[n] >> 8 & 0xFF);
    b = static_cast<int>(colours[n] & 0xFF);
  };
  cluster.assign(distinct, 0);
  std::vector<int> errors(distinct);
  bool first = true;
  for (int pass = 0; pass < kPasses; ++pass) {
    // Assign every colour to its nearest palette colour; note how badly each is served.
    const Search search(palette);
    bool changed = first;
    std::array<std::array<std::uint64_t, 4>, kColours> sums{};
    for (std::size_t n = 0; n < distinct; ++n) {
      int r, g, b, d;
      rgb(n, r, g, b);
      const int id = search.nearest(r, g, b, first ? -1 : cluster[n], &d);
      if (id != cluster[n]) changed = true;
      cluster[n] = static_cast<std::uint8_t>(id);
      errors[n] = d;
      auto& s = sums[static_cast<std::size_t>(id)];
      s[0] += std::uint64_t{counts[n]} * static_cast<std::uint64_t>(r);
      s[1] += std::uint64_t{counts[n]} * static_cast<std::uint64_t>(g);
      s[2] += std::uint64_t{counts[n]} * static_cast<std::uint64_t>(b);
      s[3] += counts[n];
    }
    first = false;
    if (!changed) break;
    // Each palette colour to the rounded mean of its pixels; unused ones to the worst-served colours.
    std::vector<std::size_t> worst;
    for (int i = 0; i < kColours; ++i) {
      const auto& s = sums[static_cast<std::size_t>(i)];
      if (s[3] == 0) continue;
      for (int c = 0; c < 3; ++c) palette[i][c] = static_cast<int>((2 * s[c] + s[3]) / (2 * s[3]));
    }
    std::size_t taken = 0;
    for (int i = 0; i < kColours; ++i) {
      if (sums[static_cast<std::size_t>(i)][3] != 0) continue;
      if (worst.empty()) {
        worst.resize(distinct);
        for (std::size_t n = 0; n < distinct; ++n) worst[n] = n;
        const std::size_t keep = std::min<std::size_t>(distinct, kColours);
        std::partial_sort(worst.begin(), worst.begin() + static_cast<std::ptrdiff_t>(keep), worst.end(),
                          [&](std::size_t a, std::size_t b) {
                            const std::uint64_t ea = std::uint64_t{counts[a]} * static_cast<std::uint64_t>(errors[a]);
                            const std::uint64_t eb = std::uint64_t{counts[b]} * static_cast<std::uint64_t>(errors[b]);
                            return ea != eb ? ea > eb : a < b;
                          });
        worst.resize(keep);
      }
      if (taken >= worst.size() || errors[worst[taken]] == 0) break;  // every colour is exact
      int r, g, b;
      rgb(worst[taken++], r, g, b);
      palette[i] = {r, g, b};
    }
  }
  // The final assignment against the final palette.
  {
    const Search search(palette);
    for (std::size_t n = 0; n < distinct; ++n) {
      int r, g, b;
      rgb(n, r, g, b);
      cluster[n] = static_cast<std::uint8_t>(search.nearest(r, g, b, cluster[n]));
    }
  }

  const std::uint8_t* const index_of = cluster.data();  // not reloaded after every byte written
  for (std::size_t y = 0; y < height; ++y) {
    const std::uint32_t* number = buffers.numbers.data() + (height - 1 - y) * width;
    std::uint8_t* out = indices + y * width;
    for (std::size_t x = 0; x < width; ++x) out[x] = index_of[number[x]];
  }
  NeuQuant::ColourMap map{};
  for (int i = 0; i < kColours; ++i)
    for (int c = 0; c < 3; ++c) map[static_cast<std::size_t>(3 * i + c)] = static_cast<std::uint8_t>(palette[i][c]);
  return map;
}

}  // namespace gr
