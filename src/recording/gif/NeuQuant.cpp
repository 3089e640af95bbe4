#include "recording/gif/NeuQuant.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace gr {
namespace {

static_assert(neuquant::kNetSize == NeuQuant::kNetSize && neuquant::kNetBiasShift == NeuQuant::kNetBiasShift &&
              neuquant::kBeta == NeuQuant::kBeta && neuquant::kAlphaRadBShift == NeuQuant::kAlphaRadBShift);
static_assert(NeuQuant::kInitRad < neuquant::kWeightCentre / 2, "the step table holds the radius");
static_assert(NeuQuant::kInitAlpha * NeuQuant::kRadBias == 1 << 18, "a weight's high part is at most 4");

// Moves the neighbours within `rad` positions of neuron `i` towards the sample, less the further
// they are (the plain path; the fast path moves whole blocks in MoveTowards). The neurons above and
// below `i` are disjoint, so each side is one simple loop; neighbour i ± m moves by rad_power[m] on
// either side, as in the published loop that walks both sides at once.
void move_neighbours(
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

}  // namespace

NeuQuant::NeuQuant(const GifFrame& frame, int factor, Contest contest, CpuPath path)
    : NeuQuant(nullptr,
               3 * static_cast<std::size_t>(std::max(frame.width, 0)) *
                   static_cast<std::size_t>(std::max(frame.height, 0)),
               factor, contest, path) {
  frame_ = &frame;
}

NeuQuant::NeuQuant(const std::uint8_t* pixels, std::size_t byte_count, int factor,
                   Contest contest, CpuPath path)
    : picture_(pixels),
      byte_count_(byte_count),
      sample_factor_(std::clamp(factor, 1, 100)),
      contest_(contest),
      path_(path),
      kernels_(&neuquant::neuquant_kernels(path)) {
  // Neurons start on the grey diagonal, evenly spaced, with equal frequency and no bias.
  for (int i = 0; i < kNetSize; ++i) {
    const int v = (i << (kNetBiasShift + 8)) / kNetSize;
    red_[i] = green_[i] = blue_[i] = v;
    net_red_[kPadBelow + i] = net_green_[kPadBelow + i] = net_blue_[kPadBelow + i] = static_cast<short>(v);
    freq_[i] = kIntBias / kNetSize;
    net_freq_[i] = static_cast<unsigned short>(kIntBias / kNetSize - 509);
    bias_[i] = 0;
  }
}

NeuQuant::ColourMap NeuQuant::process() {
  learn();
  unbias();
  build_index();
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
int NeuQuant::plain_contest(int r, int g, int b) {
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

void NeuQuant::alter_single(int alpha, int i, int r, int g, int b) {
  red_[i] -= (alpha * (red_[i] - r)) / kInitAlpha;
  green_[i] -= (alpha * (green_[i] - g)) / kInitAlpha;
  blue_[i] -= (alpha * (blue_[i] - b)) / kInitAlpha;
}

void NeuQuant::alter_neighbours(int rad, int i, int r, int g, int b) {
  move_neighbours(red_, green_, blue_, rad_power_, rad, i, r, g, b);
}

void NeuQuant::learn() {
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
  // The step of each neuron by its distance from the winner, for the moves in whole vectors.
  alignas(64) unsigned short weight_low[neuquant::kWeightCount] = {};
  alignas(64) unsigned short weight_high[neuquant::kWeightCount] = {};
  auto set_weights = [&] {
    auto put = [&](int at, int weight) {
      weight_low[at] = static_cast<unsigned short>(weight & 0xFFFF);
      weight_high[at] = static_cast<unsigned short>(weight >> 16);
    };
    put(neuquant::kWeightCentre, alpha * kRadBias);
    for (int m = 1; m < neuquant::kWeightCentre; ++m) {
      const int weight = m < rad ? rad_power_[m] : 0;
      put(neuquant::kWeightCentre + m, weight);
      put(neuquant::kWeightCentre - m, weight);
    }
  };
  set_weights();

  // The vector contest walks the picture with cursors that never divide (NeuQuantKernels.h); the
  // plain one takes byte position `pix` of the top-down RGB picture as published.
  neuquant::SampleWalk walk{picture_, frame_ ? frame_->pixels.data() : nullptr, 1, 1, lengthcount, step, 0, 0, {}, {}};
  if (frame_) {
    walk.width = static_cast<std::size_t>(frame_->width);
    walk.height = static_cast<std::size_t>(frame_->height);
  }
  walk.step_rows = (step / 3) / walk.width;
  walk.step_cols = (step / 3) % walk.width;
  // The cursor that fetches ahead is this many samples on: 16 was measured 4% slower, 64 no faster.
  constexpr std::size_t kLookahead = 32;
  walk.ahead.pix = (kLookahead * step) % lengthcount;
  walk.ahead.row = walk.ahead.pix / 3 / walk.width;
  walk.ahead.col = walk.ahead.pix / 3 % walk.width;
  std::size_t pix = 0;

  // A cycle of `delta` samples learns with the same alpha and radius; both shrink after it.
  for (std::size_t i = 0; i < samplepixels;) {
    const std::size_t end = std::min(samplepixels, (i / delta + 1) * delta);
    if (contest_ == Contest::Plain) {
      for (; i < end; ++i) {
        const std::uint8_t* sample =
            picture_ ? picture_ + pix
                     : &frame_->pixels[(walk.height - 1 - pix / 3 / walk.width) * walk.width + pix / 3 % walk.width].r;
        pix += step;
        if (pix >= lengthcount) pix -= lengthcount;
        const int r = sample[0] << kNetBiasShift;
        const int g = sample[1] << kNetBiasShift;
        const int b = sample[2] << kNetBiasShift;
        const int j = plain_contest(r, g, b);
        alter_single(alpha, j, r, g, b);
        if (rad != 0) alter_neighbours(rad, j, r, g, b);
      }
    } else {
      const neuquant::LearningNetwork net{net_red_ + kPadBelow, net_green_ + kPadBelow, net_blue_ + kPadBelow,
                                          net_freq_, weight_low, weight_high, rad};
      kernels_->learn(net, walk, end - i);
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

void NeuQuant::unbias() {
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
void NeuQuant::build_index() {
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
int NeuQuant::map(int r, int g, int b) const {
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

neuquant::SortedNetwork NeuQuant::sorted() const {
  return {sorted_red_, sorted_green_, sorted_blue_, network_, net_index_};
}

// Text clips repeat few colours over many pixels, so each distinct colour is searched once: a run
// of one colour reuses the last answer, and a direct-mapped table remembers recent colours. The
// table holds (colour << 8 | index); it starts filled with ones, whose index byte 0xFF no neuron
// has, so an empty slot never matches (not even white).
void NeuQuant::map_pixels(const std::uint8_t* rgb, std::size_t count, std::uint8_t* indices) const {
  std::vector<std::uint32_t> memo;
  map_pixels(rgb, count, indices, memo);
}

void NeuQuant::map_pixels(const std::uint8_t* rgb, std::size_t count, std::uint8_t* indices,
                          std::vector<std::uint32_t>& memo) const {
  constexpr int kCacheBits = neuquant::kMemoBits;
  memo.assign(std::size_t{1} << kCacheBits, 0xFFFFFFFFu);
  std::uint32_t* const cache = memo.data();
  std::uint32_t last_colour = 0xFFFFFFFFu;  // matches no 24-bit colour
  std::uint8_t last_index = 0;
  for (std::size_t p = 0; p < count; ++p, rgb += 3) {
    const std::uint32_t colour = (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | rgb[2];
    if (colour != last_colour) {
      std::uint32_t& slot = cache[(colour * neuquant::kMemoHash) >> (32 - kCacheBits)];
      if ((slot >> 8) == colour && (slot & 0x80u) == 0) {
        last_index = static_cast<std::uint8_t>(slot & 0xFFu);
      } else {
        last_index = static_cast<std::uint8_t>(map(rgb[0], rgb[1], rgb[2]));
        slot = (colour << 8) | last_index;
      }
      last_colour = colour;
    }
    indices[p] = last_index;
  }
}

void NeuQuant::map_frame(const GifFrame& frame, std::uint8_t* indices,
                         std::vector<std::uint32_t>& memo) const {
  memo.resize(std::size_t{1} << neuquant::kMemoBits);
  kernels_->map_frame(sorted(), frame.pixels.data(), static_cast<std::size_t>(frame.width),
                      static_cast<std::size_t>(frame.height), indices, memo.data());
}

}  // namespace gr
