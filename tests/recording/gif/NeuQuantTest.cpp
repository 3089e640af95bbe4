#include "recording/gif/NeuQuant.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <random>
#include <vector>

#include "GifTestSupport.h"
#include "platform/engine/CpuPath.h"

namespace gr {
namespace {

struct StepCase {
  std::size_t bytes;
  int factor_given;
  int factor_used;
  int step;
};

// Small pictures learn from every pixel; larger ones step by 3 × the first prime that does not
// divide the byte count.
TEST(NeuQuant, SamplingFactorAndStepFollowThePictureSize) {
  const std::size_t p1 = 499, p2 = 491, p3 = 487;
  const StepCase cases[] = {
      {3, 20, 1, 3},                          // one pixel
      {3 * 502, 20, 1, 3},                    // 502 pixels: below 1509 bytes
      {3 * 503, 20, 20, 3 * 499},             // exactly 1509 bytes
      {3 * 640 * 360, 20, 20, 3 * 499},
      {3 * p1 * 2, 7, 7, 3 * 491},            // divisible by 499
      {3 * p1 * p2, 7, 7, 3 * 487},           // by 499 and 491
      {3 * p1 * p2 * p3, 7, 7, 3 * 503},      // by all three
      {3 * 640 * 360, 0, 1, 3 * 499},         // factors are clamped to 1..100
      {3 * 640 * 360, 500, 100, 3 * 499},
  };
  std::vector<std::uint8_t> none(3);
  for (const auto& c : cases) {
    NeuQuant nq(none.data(), c.bytes, c.factor_given);
    EXPECT_EQ(nq.sample_factor(), c.factor_used) << c.bytes << " bytes";
    EXPECT_EQ(nq.learning_step(), c.step) << c.bytes << " bytes";
  }
}

int L1(const NeuQuant::ColourMap& map, int index, int r, int g, int b) {
  return std::abs(map[3 * index] - r) + std::abs(map[3 * index + 1] - g) +
         std::abs(map[3 * index + 2] - b);
}

std::vector<std::uint8_t> Rgb(const GifFrame& frame) {
  std::vector<std::uint8_t> rgb;
  for (const auto& c : frame.pixels) rgb.insert(rgb.end(), {c.r, c.g, c.b});
  return rgb;
}

// The green-index search must find a palette colour at the smallest distance there is.
TEST(NeuQuant, SearchFindsANearestPaletteColour) {
  const auto picture = Rgb(test::NoiseFrame(64, 48, 7));
  NeuQuant nq(picture.data(), picture.size(), 1);
  const auto map = nq.process();
  std::mt19937 rng(11);
  for (int n = 0; n < 20000; ++n) {
    const int r = static_cast<int>(rng() % 256), g = static_cast<int>(rng() % 256),
              b = static_cast<int>(rng() % 256);
    int best = INT_MAX;
    for (int i = 0; i < NeuQuant::kNetSize; ++i) best = std::min(best, L1(map, i, r, g, b));
    const int found = nq.map(r, g, b);
    ASSERT_GE(found, 0);
    ASSERT_LT(found, NeuQuant::kNetSize);
    ASSERT_EQ(L1(map, found, r, g, b), best) << r << "," << g << "," << b;
  }
}

// The memoised mapping of a whole picture gives exactly the plain search's index for every pixel,
// on pictures with few colours (runs, repeats) and with many (memo slots that collide).
TEST(NeuQuant, MemoisedMappingEqualsPlainSearch) {
  const GifFrame pictures[] = {test::TextClipFrame(160, 90, 5), test::NoiseFrame(300, 200, 3),
                               test::TextClipFrame(17, 3, 0)};
  for (const auto& frame : pictures) {
    const auto rgb = Rgb(frame);
    NeuQuant nq(rgb.data(), rgb.size(), 10);
    nq.process();
    const std::size_t count = rgb.size() / 3;
    std::vector<std::uint8_t> fast(count);
    nq.map_pixels(rgb.data(), count, fast.data());
    for (std::size_t i = 0; i < count; ++i)
      ASSERT_EQ(fast[i], nq.map(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2])) << "pixel " << i;
  }
  // Every colour of a coarse cube, white (the memo's empty-slot pattern) and black included.
  const auto rgb = Rgb(test::NoiseFrame(40, 40, 9));
  NeuQuant nq(rgb.data(), rgb.size(), 1);
  nq.process();
  std::vector<std::uint8_t> cube;
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 15)
      for (int b = 0; b < 256; b += 15) cube.insert(cube.end(), {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)});
  cube.insert(cube.end(), {255, 255, 255, 0, 0, 0, 255, 255, 255});
  std::vector<std::uint8_t> fast(cube.size() / 3);
  nq.map_pixels(cube.data(), fast.size(), fast.data());
  for (std::size_t i = 0; i < fast.size(); ++i)
    ASSERT_EQ(fast[i], nq.map(cube[3 * i], cube[3 * i + 1], cube[3 * i + 2])) << "colour " << i;
}

// RGB bytes top row first, as the encoder's plain path builds them from a frame.
std::vector<std::uint8_t> TopDownRgb(const GifFrame& frame) {
  std::vector<std::uint8_t> rgb;
  for (int y = frame.height - 1; y >= 0; --y)
    for (int x = 0; x < frame.width; ++x) {
      const Color32& c = frame.pixels[static_cast<std::size_t>(y) * frame.width + x];
      rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
  return rgb;
}

// The instruction-set paths of the fast path, each run where the processor has it.
class NeuQuantPath : public testing::TestWithParam<CpuPath> {
 protected:
  void SetUp() override {
    if (!cpu_has_path(GetParam()))
      GTEST_SKIP() << "this processor (" << cpu_model() << ") has no " << cpu_path_name(GetParam())
                   << " path; that path is built but not run here";
  }
};

INSTANTIATE_TEST_SUITE_P(EveryPath, NeuQuantPath,
                         testing::Values(CpuPath::Baseline, CpuPath::Avx2, CpuPath::Avx512),
                         [](const auto& info) { return std::string(cpu_path_name(info.param)); });

// The fast path (the contest a vector of neurons at a time, the frame read in place, memoised
// mapping several pixels at a time) gives the palette and indices of the published one-at-a-time
// algorithm on RGB bytes, on every path, for pictures small and large, narrow and wide, few colours
// and many, and every sampling factor class.
TEST_P(NeuQuantPath, FastPathEqualsPlainAlgorithm) {
  std::vector<GifFrame> frames = {test::TextClipFrame(640, 360, 7), test::NoiseFrame(97, 31, 1),
                                  test::TextClipFrame(3, 200, 2),   test::NoiseFrame(1, 1, 5),
                                  test::TextClipFrame(22, 22, 9),   test::NoiseFrame(503, 1, 3)};
  GifFrame grey{50, 40, std::vector<Color32>(2000, Color32{128, 128, 128, 255})};
  frames.push_back(grey);
  // White (the colour of an empty memo slot), black and others in short runs, with alpha changing
  // under equal colours.
  GifFrame edges{37, 9, {}};
  for (int i = 0; i < edges.width * edges.height; ++i) {
    const auto alpha = static_cast<std::uint8_t>(i * 37);
    const std::uint8_t level = (i / 3) % 3 == 0 ? 255 : (i / 3) % 3 == 1 ? 0 : static_cast<std::uint8_t>(i * 11);
    edges.pixels.push_back({level, level, static_cast<std::uint8_t>(i % 5 == 0 ? 255 - level : level), alpha});
  }
  frames.push_back(edges);
  for (const auto& frame : frames) {
    const auto rgb = TopDownRgb(frame);
    const bool large = frame.width * frame.height > 100000;  // factor 1 on it is slow under ASan
    for (int factor : {1, 10, 20, 100}) {
      if (large && factor == 1) continue;
      NeuQuant plain(rgb.data(), rgb.size(), factor, NeuQuant::Contest::Plain);
      NeuQuant fast(frame, factor, NeuQuant::Contest::Vector, GetParam());
      ASSERT_EQ(fast.process(), plain.process())
          << frame.width << "x" << frame.height << " factor " << factor;
      std::vector<std::uint8_t> indices(rgb.size() / 3);
      std::vector<std::uint32_t> memo;
      fast.map_frame(frame, indices.data(), memo);
      for (std::size_t i = 0; i < indices.size(); ++i)
        ASSERT_EQ(indices[i], plain.map(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]))
            << frame.width << "x" << frame.height << " pixel " << i;
    }
  }
}

// The learning of RGB bytes (as the plain path hands them over) on each path equals the plain
// contest too, and so does the mapping of every colour of a coarse cube, one memo miss after
// another, with the neurons' greens crowded at both ends of the index.
TEST_P(NeuQuantPath, RgbLearningAndEveryColourOfACubeEqualThePlainSearch) {
  const auto rgb = TopDownRgb(test::NoiseFrame(80, 60, 4));
  NeuQuant plain(rgb.data(), rgb.size(), 3, NeuQuant::Contest::Plain);
  NeuQuant fast(rgb.data(), rgb.size(), 3, NeuQuant::Contest::Vector, GetParam());
  ASSERT_EQ(fast.process(), plain.process());
  GifFrame cube{0, 1, {}};
  for (int r = 0; r < 256; r += 15)
    for (int g = 0; g < 256; g += 5)
      for (int b = 0; b < 256; b += 15) cube.pixels.push_back({std::uint8_t(r), std::uint8_t(g), std::uint8_t(b), 255});
  cube.width = static_cast<int>(cube.pixels.size());
  std::vector<std::uint8_t> indices(cube.pixels.size());
  std::vector<std::uint32_t> memo;
  fast.map_frame(cube, indices.data(), memo);
  for (std::size_t i = 0; i < indices.size(); ++i)
    ASSERT_EQ(indices[i], plain.map(cube.pixels[i].r, cube.pixels[i].g, cube.pixels[i].b)) << "colour " << i;
}

// The palette NeuQuant learns from one small frame, pinned byte for byte: a change to the learning
// (biases, radius, alpha, the unbiasing or the index) shows here even where the fast path and the
// plain one change alike.
TEST(NeuQuant, ThePaletteOfOneSmallFrameIsPinned) {
  const GifFrame frame = test::TextClipFrame(22, 22, 9);
  const auto rgb = TopDownRgb(frame);
  NeuQuant quant(rgb.data(), rgb.size(), 10, NeuQuant::Contest::Plain);
  const NeuQuant::ColourMap palette = quant.process();
  static const char kHex[] = "0123456789abcdef";
  std::string hex;
  for (std::uint8_t byte : palette) {
    hex += kHex[byte >> 4];
    hex += kHex[byte & 15];
  }
  // 16 neurons (48 bytes) a line; the neurons no colour reached keep their starting grey.
  EXPECT_EQ(hex,
            "394b88394b88394b88394b88394b88394a88394788394388393e88393688393388393288392f89392e88392c89392b89"
            "3929883927883926883e2b884f39885c45885f48889b49885648884b4888494788483f884935884f33885336885d3888"
            "6038886036885d2d885c24885e1d88931c889a23889d37886141745252525454545656565858585a5a5a5c5c5c5e5e5e"
            "6060606262626464646666666868686a6a6a6c6c6c6e6e6e7070707272727474747676767878787a7a7a7c7c7c7e7e7e"
            "8080808282828484848686868888888a8a8a8c8c8c8e8e8e9090909292929494949696969898989a9a9a9c9c9c9e9e9e"
            "a0a0a0a2a2a2a4a4a4a6a6a6a8a8a8aaaaaaacacacaeaeaeb0b0b0b2b2b2b4b4b4b6b6b6b8b8b8babababcbcbcbebebe"
            "c0c0c0c2c2c2c4c4c4c6c6c6c8c8c8cacacacccccccececed0d0d0d2d2d2d4d4d4d6d6d6d8d8d8dadadadcdcdcdedede"
            "e0e0e0e2e2e2e4e4e4e6e6e6e8e8e8eaeaeaf1edb0f4ef97f6f090f6f099f6f2b5f6f6f6f8f8f8fafafafcfcfcfefefe");
}

}  // namespace
}  // namespace gr
