/*
 * Checks GifEncoder in three ways: byte by byte against the GIF89a layout, pixel by pixel through
 * giflib and FFmpeg, and by the errors it raises. Many files are made in memory by EncodePlain, at
 * a quality the test passes again when it works out the palette to expect. The byte tests walk a
 * file with one running offset, so a part of the wrong length upsets the checks after it. The
 * later tests break the order of start, add_frame and finish, or the output stream, on purpose.
 */
#include "recording/gif/GifEncoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <streambuf>

#include "GifTestSupport.h"
#include "platform/engine/Log.h"
#include "recording/gif/FrameDelay.h"
#include "recording/gif/GifIoError.h"

namespace gr {
namespace {

using Bytes = std::vector<std::uint8_t>;

// GIF numbers are stored low byte first: 0x80 0x02 reads as 640. at() throws past the end, so a
// short file fails the test instead of reading beyond the buffer.
int U16(const Bytes& b, std::size_t at) { return b.at(at) | (b.at(at + 1) << 8); }

// Walks the image data sub-blocks starting at the minimum code size byte; returns the offset just
// past the block terminator.
std::size_t SkipImageData(const Bytes& b, std::size_t at) {
  // This function returns a value, so it can use EXPECT but not ASSERT, which needs a void
  // function.
  EXPECT_EQ(b.at(at), 8) << "minimum code size";
  ++at;
  // A length byte precedes each sub-block and a zero length ends the list. From a length of 254
  // the offset moves 255 bytes, to the next length byte. Without a terminator the walk runs until
  // at() throws.
  while (b.at(at) != 0) {
    EXPECT_LE(b.at(at), 254);
    at += 1 + b.at(at);
  }
  return at + 1;
}

// A table takes 256 entries of 3 bytes, 768 in all. The size check comes first because the
// comparisons below index the buffer unchecked. A failed ASSERT leaves only this helper; the
// calling test goes on.
void ExpectPalette(const Bytes& b, std::size_t at, const NeuQuant::ColourMap& colours) {
  ASSERT_GE(b.size(), at + 768);
  EXPECT_TRUE(std::equal(colours.begin(), colours.end(), b.begin() + static_cast<std::ptrdiff_t>(at)));
  // Entries 128 to 255, from byte 384 on, are padding and must be black.
  for (std::size_t i = at + 384; i < at + 768; ++i) ASSERT_EQ(b[i], 0) << "table byte " << i - at;
}

NeuQuant::ColourMap PaletteOf(const GifFrame& frame, int quality) {
  return GifEncoder::encode_image(frame, quality).palette;
}

TEST(GifEncoder, OneFrameFileHasExactlyTheDocumentedParts) {
  const GifFrame frame = test::TextClipFrame(40, 30, 3);
  const Bytes b = test::EncodePlain({frame}, 0, 20, 125, false);

  ASSERT_EQ(std::string(b.begin(), b.begin() + 6), "GIF89a");
  EXPECT_EQ(U16(b, 6), 40);
  EXPECT_EQ(U16(b, 8), 30);
  // 0xF7 sets the global table flag, and its low three bits hold 7, which stands for 2^(7+1) = 256
  // entries.
  EXPECT_EQ(b[10], 0xF7);
  EXPECT_EQ(b[11], 0);
  EXPECT_EQ(b[12], 0);
  ExpectPalette(b, 13, PaletteOf(frame, 20));
  // Six signature bytes and seven of screen descriptor come before the table.
  std::size_t at = 13 + 768;
  // The block names its application in 11 bytes; its sub-block of 3 bytes holds 1 and a 16-bit
  // loop count, here 0 for looping without end.
  const Bytes loop = {0x21, 0xFF, 0x0B, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 0x03, 0x01, 0, 0, 0};
  ASSERT_TRUE(std::equal(loop.begin(), loop.end(), b.begin() + static_cast<std::ptrdiff_t>(at)));
  at += loop.size();
  // The delay is 12 hundredths: 125 ms is 12.5, and the half goes to the even neighbour. The last
  // zero closes the block.
  const Bytes control = {0x21, 0xF9, 0x04, 0x00, 12, 0, 0x00, 0x00};
  ASSERT_TRUE(std::equal(control.begin(), control.end(), b.begin() + static_cast<std::ptrdiff_t>(at)));
  at += control.size();
  // Position 0,0, then 40 by 30 as 16-bit numbers. The closing 0x00 says that no local table
  // follows, so this frame uses the global one.
  const Bytes descriptor = {0x2C, 0, 0, 0, 0, 40, 0, 30, 0, 0x00};
  ASSERT_TRUE(std::equal(descriptor.begin(), descriptor.end(), b.begin() + static_cast<std::ptrdiff_t>(at)));
  at = SkipImageData(b, at + descriptor.size());
  EXPECT_EQ(b.at(at), 0x3B);
  EXPECT_EQ(at + 1, b.size()) << "nothing after the trailer";
}

TEST(GifEncoder, RepeatDecidesTheLoopingBlock) {
  struct Case {
    int repeat;
    int loop_count;  // -1: no block
  };
  const Case cases[] = {{0, 0}, {-1, -1}, {-7, -1}, {5, 5}, {65535, 65535}};
  test::TempFolder folder;
  for (const auto& c : cases) {
    const Bytes b = test::EncodePlain({test::TextClipFrame(8, 8, 0)}, c.repeat, 10, 100, false);
    const auto file = folder.path() / "loop.gif";
    test::WriteFile(file, b);
    EXPECT_EQ(test::DecodeWithGiflib(file).loop_count, c.loop_count) << "repeat " << c.repeat;
    const bool has_block = std::search(b.begin(), b.end(), std::begin("NETSCAPE2.0"),
                                       std::end("NETSCAPE2.0") - 1) != b.end();
    EXPECT_EQ(has_block, c.loop_count >= 0);
  }
  EXPECT_EQ(GifEncoder().repeat(), -1);
  EXPECT_EQ(GifEncoder().sample_interval(), 10);
}

TEST(GifEncoder, QualityIsClampedToOneToHundred) {
  EXPECT_EQ(GifEncoder(0, 0).sample_interval(), 1);
  EXPECT_EQ(GifEncoder(0, 20).sample_interval(), 20);
  EXPECT_EQ(GifEncoder(0, 1000).sample_interval(), 100);
}

TEST(GifEncoder, DelaysRoundToHundredthsHalvesToEven) {
  // 15 ms is 1.5 hundredths and goes up to 2, while 5 ms is 0.5 and goes down to 0. 655354 ms is
  // 65535.4 and just fits the 16-bit field.
  const std::pair<int, int> delays[] = {{125, 12}, {135, 14}, {0, 0}, {4, 0}, {5, 0}, {15, 2},
                                        {1000, 100}, {655354, 65535}};
  for (auto [ms, hundredths] : delays) {
    GifEncoder e;
    e.set_delay(ms);
    EXPECT_EQ(e.frame_delay(), hundredths) << ms << " ms";
  }
  GifEncoder e;
  EXPECT_THROW(e.set_delay(-1), std::invalid_argument);
  // 65535.5 would round to the even 65536, one more than the field holds.
  EXPECT_THROW(e.set_delay(655355), std::invalid_argument);

  const std::pair<float, int> rates[] = {{8.0f, 12}, {3.0f, 33}, {30.0f, 3}, {100.0f, 1}};
  for (auto [fps, hundredths] : rates) {
    GifEncoder f;
    f.set_frame_rate(fps);
    EXPECT_EQ(f.frame_delay(), hundredths) << fps << " fps";
  }
  GifEncoder g;
  g.set_delay(250);
  g.set_frame_rate(0.0f);
  g.set_frame_rate(-3.0f);
  EXPECT_EQ(g.frame_delay(), 25) << "a rate of 0 or less changes nothing";
}

// The recorder's rule: 1/fps seconds in single precision, times 1000, to the nearest integer.
TEST(GifEncoder, RecorderDelayRule) {
  // 16 fps gives exactly 62.5 ms, which goes to the even 62; 7 fps gives 142.86 and so 143.
  const std::pair<int, int> cases[] = {{8, 125}, {16, 62}, {30, 33}, {1, 1000}, {7, 143}, {24, 42}};
  for (auto [fps, ms] : cases) EXPECT_EQ(recorder_frame_delay_ms(fps), ms) << fps << " fps";
  GifEncoder e;
  e.set_delay(recorder_frame_delay_ms(8));
  EXPECT_EQ(e.frame_delay(), 12);
}

TEST(GifEncoder, LaterFramesCarryLocalTablesAndTheFirstFramesSize) {
  const auto clip = test::TextClip(640, 360, 3);
  const Bytes b = test::EncodePlain(clip, -1, 20, 125, false);
  EXPECT_EQ(U16(b, 6), 640);
  EXPECT_EQ(U16(b, 8), 360);
  std::size_t at = 13;
  ExpectPalette(b, at, PaletteOf(clip[0], 20));
  at += 768;
  for (std::size_t f = 0; f < clip.size(); ++f) {
    ASSERT_EQ(b.at(at), 0x21);
    ASSERT_EQ(b.at(at + 1), 0xF9);
    at += 8;
    ASSERT_EQ(b.at(at), 0x2C);
    EXPECT_EQ(U16(b, at + 5), 640);
    EXPECT_EQ(U16(b, at + 7), 360);
    // 0x87 is the local table flag plus size 7, for 256 entries. Frame 0 has no flag because its
    // palette is already the global table.
    EXPECT_EQ(b.at(at + 9), f == 0 ? 0x00 : 0x87) << "frame " << f;
    at += 10;
    if (f > 0) {
      ExpectPalette(b, at, PaletteOf(clip[f], 20));
      at += 768;
    }
    at = SkipImageData(b, at);
  }
  EXPECT_EQ(b.at(at), 0x3B);
  EXPECT_EQ(at + 1, b.size());
}

// What giflib and FFmpeg decode is, pixel for pixel, the palette colour the plain nearest-colour
// search picks for each source pixel.
TEST(GifEncoder, DecodersGiveBackTheChosenColours) {
  test::TempFolder folder;
  struct Case {
    const char* name;
    std::vector<GifFrame> frames;
  };
  std::vector<Case> cases;
  cases.push_back({"one frame", {test::TextClipFrame(97, 41, 4)}});
  auto many = test::TextClip(120, 68, 5);
  // A noise frame after smooth ones needs a quite different palette, so decoding it with another
  // frame's table would show.
  many.push_back(test::NoiseFrame(120, 68, 1));
  cases.push_back({"several frames", many});
  cases.push_back({"one pixel", {test::NoiseFrame(1, 1, 2)}});
  for (const auto& c : cases) {
    const auto file = folder.path() / "decode.gif";
    test::WriteFile(file, test::EncodePlain(c.frames, 0, 20, 125, false));
    const auto giflib = test::DecodeWithGiflib(file);
    const auto ffmpeg = test::DecodeWithFfmpeg(file);
    ASSERT_EQ(giflib.frames.size(), c.frames.size()) << c.name;
    ASSERT_EQ(ffmpeg.size(), c.frames.size()) << c.name;
    EXPECT_EQ(giflib.width, c.frames[0].width);
    EXPECT_EQ(giflib.height, c.frames[0].height);
    for (std::size_t f = 0; f < c.frames.size(); ++f) {
      const auto expected = test::ExpectedColours(c.frames[f], 20);
      EXPECT_TRUE(giflib.frames[f] == expected) << c.name << ": giflib, frame " << f;
      EXPECT_TRUE(ffmpeg[f] == expected) << c.name << ": FFmpeg, frame " << f;
      EXPECT_EQ(giflib.delays.at(f), 12);
    }
  }
}

TEST(GifEncoder, FastAndReferencePathsWriteTheSameBytes) {
  std::vector<GifFrame> clip = test::TextClip(200, 120, 4);
  clip.push_back(test::NoiseFrame(200, 120, 4));
  clip.push_back(test::TextClipFrame(200, 120, 30));
  for (int quality : {1, 10, 20}) {
    EXPECT_EQ(test::EncodePlain(clip, 0, quality, 125, false),
              test::EncodePlain(clip, 0, quality, 125, true))
        << "quality " << quality;
  }
}

TEST(GifEncoder, FinishResetsForAnotherFile) {
  const auto clip = test::TextClip(30, 20, 2);
  GifEncoder encoder(0, 10);
  std::ostringstream first, second;
  // One encoder writes both files. Had the first run left its first-frame state behind, the second
  // file would lack its opening parts and differ.
  for (auto* out : {&first, &second}) {
    encoder.start(out);
    for (const auto& f : clip) encoder.add_frame(f);
    ASSERT_TRUE(encoder.finish().ok());
    EXPECT_FALSE(encoder.started());
  }
  EXPECT_EQ(first.str(), second.str());
}

TEST(GifEncoder, WritesAFileItOpens) {
  test::TempFolder folder;
  const auto file = folder.path() / "own.gif";
  const auto clip = test::TextClip(30, 20, 2);
  GifEncoder encoder(0, 10);
  encoder.set_delay(125);
  encoder.start(file);
  for (const auto& f : clip) encoder.add_frame(f);
  ASSERT_TRUE(encoder.finish().ok());
  // The encoder still exists here, so finish() itself must have put the whole file on disk.
  EXPECT_EQ(test::ReadFile(file), test::EncodePlain(clip, 0, 10, 125, false));

  try {
    encoder.start(folder.path() / "missing" / "x.gif");
    FAIL() << "opened a file in a missing folder";
  } catch (const GifIoError& e) {
    EXPECT_NE(std::string(e.what()).find("missing/x.gif"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(encoder.started());
}

// Both the type and the exact text count. An exception that is not an E passes through the catch
// and fails the test by itself.
template <class E>
void ExpectRefusal(const std::function<void()>& call, const std::string& message) {
  try {
    call();
    FAIL() << "not refused: " << message;
  } catch (const E& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

TEST(GifEncoder, RefusesCallsInTheWrongStateAndBadFrames) {
  const GifFrame frame = test::TextClipFrame(8, 6, 0);
  std::ostringstream out;
  GifEncoder e;
  ExpectRefusal<std::invalid_argument>([&] { e.start(static_cast<std::ostream*>(nullptr)); },
                                       "Stream is null.");
  ExpectRefusal<std::invalid_argument>([&] { e.add_frame(nullptr); },
                                       "Can't add a null frame to the gif.");
  ExpectRefusal<std::logic_error>([&] { e.add_frame(frame); },
                                  "Call start() before adding frames to the gif.");
  ExpectRefusal<std::logic_error>([&] { (void)e.finish(); }, "Can't finish a non-started gif.");
  EXPECT_TRUE(out.str().empty());

  e.start(&out);
  ExpectRefusal<std::logic_error>([&] { e.start(&out); },
                                  "Call Finish() before starting another gif.");
  e.add_frame(frame);
  ExpectRefusal<std::invalid_argument>(
      [&] { e.add_frame(test::TextClipFrame(9, 6, 0)); },
      "Can't add a frame of 9 x 6 pixels to a gif of 8 x 6; every frame must have the size of the "
      "first.");
  GifFrame short_data = frame;
  short_data.pixels.pop_back();
  ExpectRefusal<std::invalid_argument>([&] { e.add_frame(short_data); },
                                       "The frame says 8 x 6 pixels but holds 47 colours.");
  ExpectRefusal<std::invalid_argument>([&] { e.add_frame(GifFrame{0, 6, {}}); },
                                       "Can't add a frame of 0 x 6 pixels; width and height must "
                                       "be 1 to 65535.");
  ExpectRefusal<std::logic_error>([&] { e.set_size(8, 6); },
                                  "Can't change the size of a gif after its first frame.");
  EXPECT_TRUE(e.finish().ok());
  // The refused frames left no trace: the file holds the one good frame.
  test::TempFolder folder;
  const auto s = out.str();
  test::WriteFile(folder.path() / "one.gif", {s.begin(), s.end()});
  EXPECT_EQ(test::DecodeWithGiflib(folder.path() / "one.gif").frames.size(), 1u);
}

TEST(GifEncoder, SetSizeFixesTheSize) {
  GifEncoder e;
  EXPECT_THROW(e.set_size(0, 5), std::invalid_argument);
  EXPECT_THROW(e.set_size(5, 65536), std::invalid_argument);
  e.set_size(8, 6);
  std::ostringstream out;
  e.start(&out);
  // 6 x 8 has as many pixels as 8 x 6, so a check on the count alone would let it through. The
  // refusal leaves the encoder able to take the next frame.
  EXPECT_THROW(e.add_frame(test::TextClipFrame(6, 8, 0)), std::invalid_argument);
  e.add_frame(test::TextClipFrame(8, 6, 0));
  EXPECT_TRUE(e.finish().ok());
}

// A stream buffer that accepts `limit` bytes and then fails like a full disk.
class FailingBuffer : public std::streambuf {
 public:
  explicit FailingBuffer(std::size_t limit) : limit_(limit) {}
  std::size_t written = 0;

 protected:
  // A write is taken whole or not at all. Returning fewer bytes than asked makes the ostream set
  // its bad state, and errno supplies the reason that the error message must carry.
  std::streamsize xsputn(const char*, std::streamsize n) override {
    if (written + static_cast<std::size_t>(n) > limit_) {
      errno = ENOSPC;
      return 0;
    }
    written += static_cast<std::size_t>(n);
    return n;
  }
  // No put area is set, so single characters arrive here one at a time; sending them through
  // xsputn counts them against the same limit.
  int_type overflow(int_type c) override {
    char ch = static_cast<char>(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }

 private:
  std::size_t limit_;
};

TEST(GifEncoder, OutputErrorsAreReported) {
  const auto clip = test::TextClip(64, 32, 3);
  // The size of a full run places the failure in the two cases below. The first case sets no
  // delay, but a delay takes two bytes whatever its value, so the size still holds.
  const auto full = test::EncodePlain(clip, 0, 10, 125, false);
  {
    // Fails in the middle of a frame: AddFrame raises the error with the system's reason.
    FailingBuffer buffer(full.size() / 2);
    std::ostream out(&buffer);
    GifEncoder e(0, 10);
    e.start(&out);
    try {
      for (const auto& f : clip) e.add_frame(f);
      FAIL() << "no error";
    } catch (const GifIoError& err) {
      EXPECT_EQ(std::string(err.what()), "Could not write the gif: No space left on device");
    }
    e.abandon();
    EXPECT_FALSE(e.started());
  }
  {
    // Fails on the trailer: Finish says so with the output error's message.
    FailingBuffer buffer(full.size() - 1);
    std::ostream out(&buffer);
    GifEncoder e(0, 10);
    e.set_delay(125);
    e.start(&out);
    for (const auto& f : clip) e.add_frame(f);
    // Where add_frame throws a write error, finish() returns it, and the encoder counts as ended
    // even so.
    const Result<void> finished = e.finish();
    EXPECT_FALSE(finished.ok());
    EXPECT_EQ(finished.error(), "Could not write the gif: No space left on device");
    EXPECT_FALSE(e.started());
  }
}

}  // namespace
}  // namespace gr
