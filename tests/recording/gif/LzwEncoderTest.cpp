/*
 * Checks that the LZW encoder writes a well-formed GIF image data stream that unpacks to the
 * pixels it was given. compress() packs the pixels, and Decompress() takes the result apart with a
 * code table of its own, so a round trip does not lean on the encoder's logic. The Runs mode is
 * also compared with Plain byte for byte, on seeded random input and on shaped patterns. One tiny
 * stream is pinned by hand, and the refused arguments have their own test.
 */
#include "recording/gif/LzwEncoder.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

namespace gr {
namespace {

std::vector<std::uint8_t> compress(const std::vector<std::uint8_t>& pixels, int depth = 8,
                                   LzwEncoder::Mode mode = LzwEncoder::Mode::Runs) {
  std::vector<std::uint8_t> out;
  LzwEncoder(pixels.data(), pixels.size(), depth, mode).encode(out);
  return out;
}

struct Unpacked {
  std::vector<std::uint8_t> pixels;
  int clear_codes = 0;
  std::vector<int> block_sizes;
};

// An independent decoder (as a GIF reader does it) that also checks the block structure.
Unpacked Decompress(const std::vector<std::uint8_t>& data) {
  Unpacked result;
  // Reading goes through at(), so a stream cut short throws instead of reading past its end.
  const int min_size = data.at(0);
  std::vector<std::uint8_t> bytes;
  std::size_t pos = 1;
  for (;;) {
    const int n = data.at(pos++);
    if (n == 0) break;
    result.block_sizes.push_back(n);
    for (int i = 0; i < n; ++i) bytes.push_back(data.at(pos++));
  }
  if (pos != data.size()) throw std::runtime_error("bytes after the block terminator");

  // The two codes after the literals are reserved: with a minimum size of 2 the clear code is 4,
  // the end code 5, and the first learned string gets 6.
  const int clear = 1 << min_size, end = clear + 1;
  std::vector<std::vector<std::uint8_t>> table;
  auto reset = [&] {
    table.assign(clear + 2, {});
    for (int i = 0; i < clear; ++i) table[i] = {static_cast<std::uint8_t>(i)};
  };
  reset();
  int width = min_size + 1;
  std::size_t bit = 0;
  int previous = -1;
  for (;;) {
    int code = 0;
    for (int i = 0; i < width; ++i, ++bit) {
      if (bit / 8 >= bytes.size()) throw std::runtime_error("stream ends without an end code");
      code |= ((bytes[bit / 8] >> (bit % 8)) & 1) << i;
    }
    // After a clear there is no previous string, so the next code adds nothing to the table;
    // previous = -1 marks that state.
    if (code == clear) {
      reset();
      width = min_size + 1;
      previous = -1;
      ++result.clear_codes;
      continue;
    }
    if (code == end) break;
    std::vector<std::uint8_t> entry;
    if (code < static_cast<int>(table.size())) {
      entry = table[code];
      if (previous >= 0) {
        auto added = table[previous];
        added.push_back(entry[0]);
        table.push_back(added);
      }
    } else if (code == static_cast<int>(table.size()) && previous >= 0) {
      // The code names the string that is only now being learned, which must be the previous one
      // plus its own first index. For pixels 7 7 7 the codes are 7 and 258: 258 is not in the
      // table yet and becomes {7, 7}.
      entry = table[previous];
      entry.push_back(entry[0]);
      table.push_back(entry);
    } else {
      throw std::runtime_error("code out of range");
    }
    result.pixels.insert(result.pixels.end(), entry.begin(), entry.end());
    previous = code;
    // The width grows as soon as the next free code no longer fits: at 512 entries codes go from 9
    // to 10 bits. It stops at 12 bits, the format's limit, and entries added beyond 4096 are never
    // addressed.
    if (static_cast<int>(table.size()) == (1 << width) && width < 12) ++width;
  }
  // The last code may end inside a byte, so the bit count is rounded up: 27 bits take 4 bytes.
  if ((bit + 7) / 8 != bytes.size()) throw std::runtime_error("bytes after the end code");
  return result;
}

TEST(LzwEncoder, OnePixelGivesClearPixelEnd) {
  // 9-bit codes 256, 0, 257 packed least significant bit first.
  EXPECT_EQ(compress({0}), (std::vector<std::uint8_t>{8, 4, 0x00, 0x01, 0x04, 0x04, 0}));
}

TEST(LzwEncoder, RoundTripsThroughAnIndependentDecoder) {
  std::mt19937 rng(5);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> pixels;
  };
  std::vector<Case> cases;
  cases.push_back({"two pixels", {7, 7}});
  cases.push_back({"one long run", std::vector<std::uint8_t>(100000, 3)});
  std::vector<std::uint8_t> noise(60000);
  for (auto& p : noise) p = static_cast<std::uint8_t>(rng() % 128);
  cases.push_back({"noise that fills the table many times", noise});
  std::vector<std::uint8_t> stripes(640 * 360);
  for (std::size_t i = 0; i < stripes.size(); ++i) stripes[i] = static_cast<std::uint8_t>((i / 7) % 128);
  cases.push_back({"stripes", stripes});
  for (const auto& c : cases) {
    for (auto mode : {LzwEncoder::Mode::Runs, LzwEncoder::Mode::Plain}) {
    const auto data = compress(c.pixels, 8, mode);
    EXPECT_EQ(data[0], 8) << c.name;
    const auto back = Decompress(data);
    EXPECT_EQ(back.pixels, c.pixels) << c.name;
    // Writing the bound as b + 1 < size() leaves out the last block and avoids unsigned
    // wrap-around when there are no blocks.
    for (std::size_t b = 0; b + 1 < back.block_sizes.size(); ++b)
      ASSERT_EQ(back.block_sizes[b], 254) << c.name << ": only the last block may be short";
    if (std::string(c.name).find("noise") != std::string::npos) {
      // One clear code opens the stream, so more than one shows that the table filled up and was
      // restarted.
      EXPECT_GT(back.clear_codes, 1);
    }
    }
  }
}

// The run shortcut writes what the plain pixel-by-pixel walk writes: runs of every length, runs
// across table clears, runs that start inside a longer string, alternating indices.
TEST(LzwEncoder, RunShortcutEqualsPlainWalk) {
  std::mt19937 rng(17);
  for (int round = 0; round < 60; ++round) {
    std::vector<std::uint8_t> pixels;
    // The first 20 rounds stay at 300 pixels or fewer and later ones reach 60000, enough to refill
    // the table. The 1 + keeps the input from being empty, which the encoder refuses.
    const std::size_t target = 1 + rng() % (round < 20 ? 300 : 60000);
    const int colours = 1 + static_cast<int>(rng() % (round % 3 == 0 ? 2 : 128));
    while (pixels.size() < target) {
      const auto value = static_cast<std::uint8_t>(rng() % colours);
      // A long run can come out as 0 pixels; the loop then just draws again. Runs are cut to the
      // pixels still wanted, so the target is met exactly.
      const std::size_t run = (rng() % 4 == 0) ? rng() % 2000 : 1 + rng() % 6;
      pixels.insert(pixels.end(), std::min(run, target - pixels.size()), value);
      if (rng() % 3 == 0 && pixels.size() < target) pixels.push_back(static_cast<std::uint8_t>(rng() % colours));
    }
    // The depth must cover the largest index: 1 bit for indices 0 and 1, 7 bits for up to 127.
    const int depth = colours <= 2 ? 1 : 7;
    ASSERT_EQ(compress(pixels, depth, LzwEncoder::Mode::Runs),
              compress(pixels, depth, LzwEncoder::Mode::Plain))
        << "round " << round << ", " << pixels.size() << " pixels";
  }
  // Rows of bands that repeat with a few pixels changed, as a quantised gradient gives: strings
  // meet the same extension again and again, then a second and a third one.
  for (int jitter : {0, 1, 8, 64}) {
    std::vector<std::uint8_t> rows;
    std::vector<std::uint8_t> row(640);
    for (std::size_t x = 0; x < row.size(); ++x) row[x] = static_cast<std::uint8_t>(x / 23 % 128);
    for (int y = 0; y < 360; ++y) {
      // Changes stay in row and add up from line to line, so each line differs from the one before
      // in at most jitter places.
      for (int k = 0; k < jitter; ++k) row[rng() % row.size()] = static_cast<std::uint8_t>(rng() % 128);
      rows.insert(rows.end(), row.begin(), row.end());
    }
    ASSERT_EQ(compress(rows, 8, LzwEncoder::Mode::Runs), compress(rows, 8, LzwEncoder::Mode::Plain))
        << "rows changing " << jitter << " pixels each";
  }
  const std::vector<std::uint8_t> one_colour(300000, 5);
  EXPECT_EQ(compress(one_colour, 8, LzwEncoder::Mode::Runs),
            compress(one_colour, 8, LzwEncoder::Mode::Plain));
}

TEST(LzwEncoder, SmallColourDepthsUseMinimumCodeSizeTwo) {
  // Even with one-bit pixels the stream must announce 2, the smallest code size GIF allows.
  const std::vector<std::uint8_t> pixels = {0, 1, 1, 0, 1, 1, 1, 0};
  const auto data = compress(pixels, 1);
  EXPECT_EQ(data[0], 2);
  EXPECT_EQ(Decompress(data).pixels, pixels);
}

TEST(LzwEncoder, RefusesWhatItCannotEncode) {
  const std::vector<std::uint8_t> wide = {0, 200};
  // The constructor itself must throw, as encode() is not called: for no pixels, for index 200 at
  // depth 7 (limit 127), and for a depth above 8.
  EXPECT_THROW(LzwEncoder(wide.data(), 0, 8), std::invalid_argument);
  EXPECT_THROW(LzwEncoder(wide.data(), wide.size(), 7), std::invalid_argument);
  EXPECT_THROW(LzwEncoder(wide.data(), wide.size(), 9), std::invalid_argument);
}

}  // namespace
}  // namespace gr
