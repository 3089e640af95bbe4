#include "recording/gif/NeuQuant.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace gr {

NeuQuant::NeuQuant(const std::uint8_t* pixels, std::size_t byteCount, int sampleFactor)
    : picture_(pixels), byte_count_(byteCount), sample_factor_(std::clamp(sampleFactor, 1, 100)) {
  // Neurons start on the grey diagonal, evenly spaced, with equal frequency and no bias.
  for (int i = 0; i < kNetSize; ++i) {
    const int v = (i << (kNetBiasShift + 8)) / kNetSize;
    network_[i][0] = network_[i][1] = network_[i][2] = v;
    freq_[i] = kIntBias / kNetSize;
    bias_[i] = 0;
  }
}

NeuQuant::ColourMap NeuQuant::Process() {
  Learn();
  Unbias();
  BuildIndex();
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
int NeuQuant::Contest(int r, int g, int b) {
  int bestd = INT_MAX;
  int bestbiasd = INT_MAX;
  int bestpos = -1;
  int bestbiaspos = -1;
  for (int i = 0; i < kNetSize; ++i) {
    const int* n = network_[i];
    int dist = n[0] - r;
    if (dist < 0) dist = -dist;
    int a = n[1] - g;
    if (a < 0) a = -a;
    dist += a;
    a = n[2] - b;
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
  int* n = network_[i];
  n[0] -= (alpha * (n[0] - r)) / kInitAlpha;
  n[1] -= (alpha * (n[1] - g)) / kInitAlpha;
  n[2] -= (alpha * (n[2] - b)) / kInitAlpha;
}

// Moves the neighbours within `rad` positions towards the sample, less the further they are.
void NeuQuant::AlterNeighbours(int rad, int i, int r, int g, int b) {
  const int lo = std::max(i - rad, -1);
  const int hi = std::min(i + rad, kNetSize);
  int j = i + 1;
  int k = i - 1;
  int m = 1;
  while (j < hi || k > lo) {
    const int a = rad_power_[m++];
    if (j < hi) {
      int* p = network_[j++];
      p[0] -= (a * (p[0] - r)) / kAlphaRadBias;
      p[1] -= (a * (p[1] - g)) / kAlphaRadBias;
      p[2] -= (a * (p[2] - b)) / kAlphaRadBias;
    }
    if (k > lo) {
      int* p = network_[k--];
      p[0] -= (a * (p[0] - r)) / kAlphaRadBias;
      p[1] -= (a * (p[1] - g)) / kAlphaRadBias;
      p[2] -= (a * (p[2] - b)) / kAlphaRadBias;
    }
  }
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

  std::size_t pix = 0;
  for (std::size_t i = 0; i < samplepixels;) {
    const int r = picture_[pix + 0] << kNetBiasShift;
    const int g = picture_[pix + 1] << kNetBiasShift;
    const int b = picture_[pix + 2] << kNetBiasShift;
    const int j = Contest(r, g, b);
    AlterSingle(alpha, j, r, g, b);
    if (rad != 0) AlterNeighbours(rad, j, r, g, b);

    pix += step;
    if (pix >= lengthcount) pix -= lengthcount;

    ++i;
    if (i % delta == 0) {
      alpha -= alpha / alphadec;
      radius -= radius / kRadiusDec;
      rad = radius >> kRadiusBiasShift;
      if (rad <= 1) rad = 0;
      for (int k = 0; k < rad; ++k)
        rad_power_[k] = alpha * (((rad * rad - k * k) * kRadBias) / (rad * rad));
    }
  }
}

void NeuQuant::Unbias() {
  for (int i = 0; i < kNetSize; ++i) {
    network_[i][0] >>= kNetBiasShift;
    network_[i][1] >>= kNetBiasShift;
    network_[i][2] >>= kNetBiasShift;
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

// Text clips repeat few colours over many pixels, so each distinct colour is searched once: a run
// of one colour reuses the last answer, and a direct-mapped table remembers recent colours. The
// table holds (colour << 8 | index); it starts filled with ones, whose index byte 0xFF no neuron
// has, so an empty slot never matches (not even white).
void NeuQuant::MapPixels(const std::uint8_t* rgb, std::size_t count, std::uint8_t* indices) const {
  constexpr int kCacheBits = 16;
  std::vector<std::uint32_t> cache(std::size_t{1} << kCacheBits, 0xFFFFFFFFu);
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
