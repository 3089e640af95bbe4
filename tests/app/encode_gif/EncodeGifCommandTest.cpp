/*
 * Runs encode_gif_command inside the test process with argument lists as a user would type them,
 * and checks the GIF, the two output streams and the errors. Generated clips become raw RGBA
 * input, and most GIFs are compared byte for byte with the same clip encoded through
 * test::EncodePlain or a GifEncoder. Refusals arrive as exceptions, with UsageError kept apart
 * from other failures. Files live in a temporary folder per test, but std::cin's buffer and the
 * console log switch belong to the whole process, so a change to them must be undone before the
 * next test.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "app/Commands.h"
#include "platform/engine/Log.h"
#include "recording/gif/GifEncoder.h"
#include "recording/gif/GifFrame.h"
#include "recording/gif/GifTestSupport.h"

namespace gr::app {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Raw RGBA bytes, top row first, as ffmpeg's rawvideo rgba writes them.
Bytes Raw(const std::vector<GifFrame>& frames) {
  // A GifFrame holds its bottom row first, so the rows are taken from the last one down: for 64 x
  // 36 the first pixel written is 35 * 64 = 2240.
  Bytes raw;
  for (const auto& f : frames)
    for (int y = f.height - 1; y >= 0; --y)
      for (int x = 0; x < f.width; ++x) {
        const Color32& c = f.pixels[static_cast<std::size_t>(y) * f.width + x];
        raw.insert(raw.end(), {c.r, c.g, c.b, c.a});
      }
  return raw;
}

struct Output {
  std::string out;
  std::string err;
};

Output Encode(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = encode_gif_command(args, {out, err});
  EXPECT_EQ(status, kExitOk);
  return {out.str(), err.str()};
}

// Drops the newlines at the end, then takes what follows the last one left: "a\nb\n" gives "b".
// With no newline left, npos + 1 wraps to 0 and the whole text is returned.
std::string LastLine(const std::string& text) {
  std::string trimmed = text.substr(0, text.find_last_not_of('\n') + 1);
  return trimmed.substr(trimmed.find_last_of('\n') + 1);
}

TEST(EncodeGifCommand, WritesTheRecordersGifAndPrintsItsPath) {
  test::TempFolder folder;
  const auto clip = test::TextClip(64, 36, 5);
  const fs::path input = folder.path() / "clip.rgba";
  test::WriteFile(input, Raw(clip));
  const fs::path output = folder.path() / "clip.gif";

  const Output run = Encode({"--size", "64x36", input.string(), output.string()});
  EXPECT_EQ(LastLine(run.out), output.string());
  // Defaults: 8 fps (125 ms, so 12 hundredths), repeat 0, quality 20.
  EXPECT_TRUE(test::ReadFile(output) == test::EncodePlain(clip, 0, 20, 125, true));
  const auto decoded = test::DecodeWithGiflib(output);
  EXPECT_EQ(decoded.frames.size(), 5u);
  EXPECT_EQ(decoded.delays, std::vector<int>(5, 12));
  EXPECT_EQ(decoded.loop_count, 0);
}

TEST(EncodeGifCommand, OptionsReachTheEncoder) {
  test::TempFolder folder;
  const auto clip = test::TextClip(40, 30, 3);
  const fs::path input = folder.path() / "clip.rgba";
  test::WriteFile(input, Raw(clip));
  struct Case {
    std::vector<std::string> options;
    int repeat, quality, delay_ms;
  };
  // The delay is 1000 / fps with the fraction dropped: 10 gives 100, and 16 gives 62.5, so 62.
  // Options left out keep their defaults, as the 125 ms of the last case shows, and the thread
  // counts must not change the bytes. A value may follow its option as the next argument or after
  // "=".
  const Case cases[] = {
      {{"--fps", "10", "--repeat", "-1", "--quality", "5"}, -1, 5, 100},
      {{"--fps=16", "--repeat=3", "--threads=3"}, 3, 20, 62},
      {{"--threads", "1", "--quality", "100"}, 0, 100, 125},
  };
  for (const auto& c : cases) {
    const fs::path output = folder.path() / "o.gif";
    std::vector<std::string> args = {"--size", "40x30"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.insert(args.end(), {input.string(), output.string()});
    Encode(args);
    EXPECT_TRUE(test::ReadFile(output) == test::EncodePlain(clip, c.repeat, c.quality, c.delay_ms, false))
        << c.options[0] << " " << c.options[1];
  }
}

// --best chooses the palettes for quality: other bytes than the default, those of an encoder set to
// the best palettes, whatever the thread count.
TEST(EncodeGifCommand, BestWritesTheBestPalettesGif) {
  test::TempFolder folder;
  const auto clip = test::TextClip(48, 27, 3);
  const fs::path input = folder.path() / "clip.rgba";
  test::WriteFile(input, Raw(clip));
  std::stringstream expected;
  // The reference encoder: delay and path are set before start, and the bytes are read only after
  // finish.
  GifEncoder encoder(0, 20);
  encoder.set_delay(125);
  encoder.set_path(GifEncoder::Path::Best);
  encoder.start(&expected);
  for (const auto& frame : clip) encoder.add_frame(frame);
  ASSERT_TRUE(encoder.finish());
  const std::string bytes = expected.str();
  for (const char* threads : {"1", "2"}) {
    const fs::path output = folder.path() / "best.gif";
    Encode({"--size", "48x27", "--best", "--threads", threads, input.string(), output.string()});
    const auto written = test::ReadFile(output);
    EXPECT_TRUE(std::string(written.begin(), written.end()) == bytes) << threads << " threads";
    // Guards the comparison above: if the best and the default palettes gave the same bytes, it
    // would pass even with --best ignored.
    EXPECT_FALSE(written == test::EncodePlain(clip, 0, 20, 125, false));
  }
}

// Standard input is read while the GIF is encoded, so a wrong size shows only at its end: the
// refusal then leaves no file.
TEST(EncodeGifCommand, RefusesStandardInputThatEndsInsideAFrame) {
  test::TempFolder folder;
  Bytes raw = Raw(test::TextClip(16, 8, 5));
  // 5 frames of 16 x 8 x 4 = 512 bytes make 2560; 7 fewer leave the 2553 that the message must
  // name, 4 whole frames and part of a fifth.
  raw.resize(raw.size() - 7);
  std::istringstream fake(std::string(raw.begin(), raw.end()));
  auto* saved = std::cin.rdbuf(fake.rdbuf());
  const fs::path output = folder.path() / "stdin.gif";
  std::ostringstream out, err;
  LogCapture quiet;
  Log::set_console_enabled(false);
  try {
    encode_gif_command({"--size", "16x8", "-", output.string()}, {out, err});
    ADD_FAILURE() << "accepted a truncated frame";
  } catch (const std::exception& e) {
    EXPECT_NE(std::string(e.what()).find("standard input holds 2553 bytes, which is not a whole number of 16x8"),
              std::string::npos) << e.what();
  }
  Log::set_console_enabled(true);
  // Reached whether the command threw or not. cin must not keep pointing at fake's buffer, which
  // dies with this scope; rdbuf also clears cin's state, so an end of input met here does not
  // carry into a later test.
  std::cin.rdbuf(saved);
  // An empty folder rules out a partial file under another name too, not just stdin.gif.
  EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST(EncodeGifCommand, ReadsStandardInput) {
  test::TempFolder folder;
  const auto clip = test::TextClip(16, 8, 2);
  const Bytes raw = Raw(clip);
  std::istringstream fake(std::string(raw.begin(), raw.end()));
  auto* saved = std::cin.rdbuf(fake.rdbuf());
  const fs::path output = folder.path() / "stdin.gif";
  std::ostringstream out, err;
  const int status = encode_gif_command({"--size", "16x8", "-", output.string()}, {out, err});
  std::cin.rdbuf(saved);
  EXPECT_EQ(status, kExitOk);
  EXPECT_TRUE(test::ReadFile(output) == test::EncodePlain(clip, 0, 20, 125, false));
}

// OUTPUT "-" used to write a file named "-"; the GIF goes to stdout, the summary to stderr.
TEST(EncodeGifCommand, WritesTheGifToStandardOutputForADash) {
  test::TempFolder folder;
  const auto clip = test::TextClip(24, 16, 4);
  const fs::path input = folder.path() / "clip.rgba";
  test::WriteFile(input, Raw(clip));
  std::ostringstream out, err;
  ASSERT_EQ(encode_gif_command({"--size", "24x16", "--threads", "2", input.string(), "-"}, {out, err}), kExitOk);
  const std::string gif = out.str();
  // The whole stream must equal the GIF, so even one line of summary on standard output would
  // break this.
  EXPECT_TRUE(Bytes(gif.begin(), gif.end()) == test::EncodePlain(clip, 0, 20, 125, false));
  EXPECT_NE(err.str().find("4 frames of 24x16"), std::string::npos) << err.str();
  EXPECT_FALSE(fs::exists("-")) << "no file named - in the working folder";
}

TEST(EncodeGifCommand, RefusesBadInputWithClearErrors) {
  test::TempFolder folder;
  const fs::path input = folder.path() / "in.rgba";
  // 2 frames of 10 x 10 x 4 bytes make 800; at 440 bytes a frame for 10 x 11 that is one frame and
  // 360 bytes over.
  test::WriteFile(input, Raw(test::TextClip(10, 10, 2)));
  const fs::path empty = folder.path() / "empty.rgba";
  // Zero bytes are a whole number of frames of any size, so the size check alone would not refuse
  // an empty file.
  test::WriteFile(empty, {});
  const fs::path out = folder.path() / "out.gif";
  test::WriteFile(folder.path() / "file", {1});
  struct Case {
    std::vector<std::string> args;
    bool usage;            // bad usage (exit 2) rather than a failure (exit 1)
    std::string fragment;  // part of the message
  };
  const std::string in = input.string(), o = out.string();
  // Each case departs from a valid call in one thing. 65535 is the most that a GIF's 16-bit width
  // or height can hold. /dev/zero never ends, so it has to be refused without reading it through.
  const Case cases[] = {
      {{"--size", "10x11", in, o}, false, "not a whole number of 10x11 RGBA frames"},
      {{"--size", "10x10", empty.string(), o}, false, "holds no frame"},
      {{"--size", "0x10", in, o}, true, "from 1 to 65535, not '0'"},
      {{"--size", "10x65536", in, o}, true, "from 1 to 65535, not '65536'"},
      {{"--size", "10by10", in, o}, true, "--size takes WxH"},
      {{in, o}, true, "--size WxH is required"},
      {{"--size", "10x10", in}, true, "expected INPUT and OUTPUT"},
      {{"--size", "10x10", "--fps", "0", in, o}, true, "--fps takes a whole number from 1 to 100"},
      {{"--size", "10x10", "--quality", "101", in, o}, true, "--quality"},
      {{"--size", "10x10", "--repeat", "-2", in, o}, true, "--repeat"},
      {{"--size", "10x10", "--threads", "x", in, o}, true, "--threads"},
      {{"--size", "10x10", "--colour", "red", in, o}, true, "unknown option --colour"},
      {{"--size", "10x10", (folder.path() / "missing.rgba").string(), o}, false,
       "No such file or directory"},
      {{"--size", "10x10", in, (folder.path() / "file" / "x.gif").string()}, false,
       "Not a directory"},
      {{"--size", "10x10", folder.path().string(), o}, false, "is a folder; give a file of raw RGBA"},
      {{"--size", "10x10", in, folder.path().string()}, false, "is a folder; give the GIF's file name"},
      {{"--size", "10x10", "/dev/zero", o}, false, "/dev/zero: a device, not a file of raw RGBA frames"},
  };
  LogCapture quiet;
  Log::set_console_enabled(false);
  for (const auto& c : cases) {
    std::ostringstream sout, serr;
    try {
      encode_gif_command(c.args, {sout, serr});
      ADD_FAILURE() << "accepted: " << c.fragment;
    } catch (const UsageError& e) {
      EXPECT_TRUE(c.usage) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    } catch (const std::exception& e) {
      // An error other than UsageError lands here, so the case must not be marked as usage: the
      // kind of error is checked as well as its text.
      EXPECT_FALSE(c.usage) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
    }
  }
  Log::set_console_enabled(true);
  EXPECT_FALSE(fs::exists(out)) << "nothing written on a refusal";
}

}  // namespace
}  // namespace gr::app
