#include "recording/gif/BestPalette.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <set>
#include <vector>

#include "GifTestSupport.h"
#include "recording/gif/GifEncoder.h"
#include "recording/gif/Worker.h"

namespace gr {
namespace {

int squared(const NeuQuant::ColourMap& palette, int index, const Color32& c) {
  const int dr = palette[3 * index] - c.r, dg = palette[3 * index + 1] - c.g, db = palette[3 * index + 2] - c.b;
  return dr * dr + dg * dg + db * db;
}

// The squared error of a frame's pixels against the colours their indices name (indices top row
// first, the frame's rows bottom-up).
std::uint64_t error_of(const GifFrame& frame, const NeuQuant::ColourMap& palette, const std::vector<std::uint8_t>& indices) {
  std::uint64_t sum = 0;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const Color32& c = frame.pixels[static_cast<std::size_t>(frame.height - 1 - y) * frame.width + x];
      sum += static_cast<std::uint64_t>(squared(palette, indices[static_cast<std::size_t>(y) * frame.width + x], c));
    }
  return sum;
}

// A frame of `colours` distinct colours spread over the cube, in runs and scattered.
GifFrame few_colours(int colours) {
  GifFrame frame{61, 23, {}};
  for (int i = 0; i < frame.width * frame.height; ++i) {
    const int k = (i * 7 + i / 5) % colours;
    frame.pixels.push_back({static_cast<std::uint8_t>(k * 37 % 256), static_cast<std::uint8_t>(k * 91 % 256),
                            static_cast<std::uint8_t>(255 - k * 13 % 256), static_cast<std::uint8_t>(i)});
  }
  return frame;
}

// Every pixel gets a palette colour at the smallest squared distance, the lowest index among equals:
// the mapping is exact for the palette it returns, on frames of many colours and few.
TEST(BestPalette, EveryPixelGetsItsNearestPaletteColour) {
  const GifFrame frames[] = {test::TextClipFrame(160, 90, 6), test::NoiseFrame(70, 50, 2), few_colours(200),
                             test::NoiseFrame(1, 1, 3)};
  for (const auto& frame : frames) {
    BestPalette::Buffers buffers;
    std::vector<std::uint8_t> indices(frame.pixels.size());
    const NeuQuant::ColourMap palette = BestPalette::quantise(frame, 20, buffers, indices.data());
    for (int y = 0; y < frame.height; ++y)
      for (int x = 0; x < frame.width; ++x) {
        const Color32& c = frame.pixels[static_cast<std::size_t>(frame.height - 1 - y) * frame.width + x];
        int best = INT_MAX, best_index = -1;
        for (int i = 0; i < NeuQuant::kNetSize; ++i)
          if (squared(palette, i, c) < best) {
            best = squared(palette, i, c);
            best_index = i;
          }
        ASSERT_EQ(indices[static_cast<std::size_t>(y) * frame.width + x], best_index)
            << frame.width << "x" << frame.height << " pixel " << x << "," << y;
      }
  }
}

// A frame of at most 128 colours comes out exactly (every colour gets an entry of its own), however
// NeuQuant's start placed its neurons; with more colours, the error is no larger than that of the
// standard path's palette and mapping.
TEST(BestPalette, FewColoursComeOutExactlyAndManyNoWorseThanTheStandardPath) {
  for (int colours : {1, 2, 100, 128}) {
    const GifFrame frame = few_colours(colours);
    BestPalette::Buffers buffers;
    std::vector<std::uint8_t> indices(frame.pixels.size());
    const NeuQuant::ColourMap palette = BestPalette::quantise(frame, 20, buffers, indices.data());
    EXPECT_EQ(error_of(frame, palette, indices), 0u) << colours << " colours";
  }
  const GifFrame frames[] = {test::TextClipFrame(200, 120, 8), test::NoiseFrame(90, 60, 5), few_colours(300)};
  for (const auto& frame : frames) {
    BestPalette::Buffers buffers;
    std::vector<std::uint8_t> best(frame.pixels.size()), standard(frame.pixels.size());
    const NeuQuant::ColourMap best_palette = BestPalette::quantise(frame, 20, buffers, best.data());
    EncodeBuffers encode;
    const NeuQuant::ColourMap standard_palette =
        GifEncoder::quantise(frame, 20, GifEncoder::Path::Fast, encode, standard.data());
    EXPECT_LE(error_of(frame, best_palette, best), error_of(frame, standard_palette, standard))
        << frame.width << "x" << frame.height;
  }
}

// The best palettes' GIF is the same, byte for byte, on any number of threads, and decoders give
// back the colours the mapping chose.
TEST(BestPalette, SameBytesOnAnyThreadCountAndDecodersAgree) {
  test::TempFolder folder;
  auto clip = test::TextClip(120, 68, 6);
  clip.push_back(test::NoiseFrame(120, 68, 4));
  std::vector<std::uint8_t> first;
  for (int threads : {1, 3}) {
    const auto file = folder.path() / ("best" + std::to_string(threads) + ".gif");
    Worker worker;
    GifEncoder encoder(0, 20);
    encoder.set_path(GifEncoder::Path::Best);
    worker.set_encoder(std::move(encoder));
    worker.set_frames(clip);
    worker.set_file_path(file.string());
    worker.set_thread_count(threads);
    worker.start();
    worker.wait();
    ASSERT_TRUE(worker.saved()) << worker.error();
    const auto bytes = test::ReadFile(file);
    if (first.empty()) first = bytes;
    EXPECT_TRUE(bytes == first) << threads << " threads";
  }
  EXPECT_FALSE(first == test::EncodePlain(clip, 0, 20, 125, false)) << "the best palettes are other bytes";
  const auto decoded = test::DecodeWithGiflib(folder.path() / "best1.gif");
  ASSERT_EQ(decoded.frames.size(), clip.size());
  for (std::size_t f = 0; f < clip.size(); ++f) {
    BestPalette::Buffers buffers;
    std::vector<std::uint8_t> indices(clip[f].pixels.size());
    const NeuQuant::ColourMap palette = BestPalette::quantise(clip[f], 20, buffers, indices.data());
    test::Rgb expected;
    for (std::uint8_t i : indices) expected.insert(expected.end(), {palette[3 * i], palette[3 * i + 1], palette[3 * i + 2]});
    EXPECT_TRUE(decoded.frames[f] == expected) << "frame " << f;
  }
}

}  // namespace
}  // namespace gr
