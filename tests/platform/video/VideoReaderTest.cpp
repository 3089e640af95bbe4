/*
 * Records a short clip through Mp4Recorder, reads it back through VideoReader and compares size,
 * rate, frame count, timestamps and colours, then feeds VideoReader::open a table of unusable
 * inputs. The recording helper serves both halves: the round trip reads its whole file, while one
 * refusal case keeps just the first bytes of it. Every refusal must come back as an error result
 * that contains the path and a phrase telling the causes apart.
 */
#include "platform/video/VideoReader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <fstream>

#include "MediaTestSupport.h"
#include "platform/video/Mp4Recorder.h"

namespace gr {
namespace {

using test::ScratchFolder;

using Colour = std::array<std::uint8_t, 3>;
// Any two of these colours differ by at least 20 in every channel, well beyond the tolerance of 8
// used below, so a dropped, repeated or swapped frame shows up as a wrong colour.
constexpr std::array<Colour, 3> kColours = {Colour{200, 60, 30}, Colour{40, 180, 90},
                                            Colour{70, 80, 220}};
constexpr int kWidth = 160;
constexpr int kHeight = 96;
constexpr int kFrames = 12;

// Records frame i in flat colour i % 3 and returns the file's path.
std::string record_flat_colours(const std::filesystem::path& folder) {
  Mp4Recorder::Settings settings;
  settings.width = kWidth;
  settings.height = kHeight;
  settings.output_folder = folder;
  auto made = Mp4Recorder::create(std::move(settings));
  // A helper that returns a value cannot use the ASSERT macros, so a failure is recorded here and
  // the empty path tells the caller to stop.
  if (!made) {
    ADD_FAILURE() << made.error();
    return "";
  }
  auto& recorder = *made.value();
  for (int i = 0; i < kFrames; ++i) {
    const Colour& c = kColours[i % kColours.size()];
    const auto pixels = test::flat_frame(kWidth, kHeight, c[0], c[1], c[2]);
    // Frame i is stamped i / 30 seconds, so the last one, frame 11, starts at about 0.367 s. The
    // reading test expects these same times.
    EXPECT_TRUE(recorder.commit_frame(pixels, kWidth, kHeight, i / 30.0).ok());
  }
  auto finished = recorder.finish();
  if (!finished) ADD_FAILURE() << finished.error();
  return finished.value_or("");
}

TEST(VideoReaderTest, ReadsBackWhatTheRecorderWrote) {
  ScratchFolder folder;
  const std::string path = record_flat_colours(folder.path());
  ASSERT_FALSE(path.empty());

  auto opened = VideoReader::open(path);
  ASSERT_TRUE(opened.ok()) << opened.error();
  // The reader belongs to the result, so `opened` has to stay in scope as long as this reference
  // is used.
  VideoReader& reader = *opened.value();
  EXPECT_EQ(reader.width(), kWidth);
  EXPECT_EQ(reader.height(), kHeight);
  EXPECT_DOUBLE_EQ(reader.frame_rate(), 30.0);
  EXPECT_EQ(reader.frame_count(), kFrames);
  // 12 / 30 = 0.4 s: the duration includes the time the last frame stays up, not just its start at
  // 0.367 s.
  EXPECT_NEAR(reader.duration(), kFrames / 30.0, 1e-3);

  VideoFrame frame;
  int count = 0;
  for (;;) {
    auto more = reader.read_frame(frame);
    ASSERT_TRUE(more.ok()) << more.error();
    // An error makes the result not ok; the end of the clip is an ok result holding false. The two
    // must not be confused, or a broken read would look like a short clip.
    if (!more.value()) break;
    ASSERT_EQ(frame.width, kWidth);
    ASSERT_EQ(frame.height, kHeight);
    // 160 * 96 * 4 = 61440 bytes, that is RGBA rows without padding. The index computed below
    // depends on it.
    ASSERT_EQ(frame.pixels.size(), std::size_t{kWidth} * kHeight * 4);
    EXPECT_NEAR(frame.timestamp, count / 30.0, 1e-3);
    const Colour& expected = kColours[count % kColours.size()];
    // First, middle and last pixel. The last one starts at byte (95 * 160 + 159) * 4 = 61436, so
    // its alpha is the final byte of the buffer.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{kWidth / 2, kHeight / 2},
                              std::pair{kWidth - 1, kHeight - 1}}) {
      const std::uint8_t* p = &frame.pixels[(static_cast<std::size_t>(y) * kWidth + x) * 4];
      // Colour has been through a lossy encoding and gets some slack; alpha must be exactly
      // opaque.
      for (int channel = 0; channel < 3; ++channel)
        EXPECT_NEAR(p[channel], expected[channel], 8)
            << "frame " << count << " pixel " << x << "," << y << " channel " << channel;
      EXPECT_EQ(p[3], 255);
    }
    ++count;
  }
  EXPECT_EQ(count, kFrames);
  // Asking again after the end has to give the same quiet answer, not an error.
  auto after_end = reader.read_frame(frame);
  ASSERT_TRUE(after_end.ok());
  EXPECT_FALSE(after_end.value());
}

// One refusal case. The name becomes part of the test's name, so it must be unique and made of
// letters, digits or underscores.
struct BadFile {
  const char* name;
  // Makes the bad input inside the folder and returns its path.
  std::filesystem::path (*make)(const std::filesystem::path& folder);
  const char* message;
};

void write_file(const std::filesystem::path& path, const std::string& bytes) {
  // The stream is a temporary, closed and flushed at the end of this statement, so the file is
  // complete when the function returns.
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class VideoReaderRefusalTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(VideoReaderRefusalTest, RefusesWithAMessageNamingTheFile) {
  ScratchFolder folder;
  const auto path = GetParam().make(folder.path());
  auto opened = VideoReader::open(path);
  ASSERT_FALSE(opened.ok());
  EXPECT_NE(opened.error().find(path.string()), std::string::npos) << opened.error();
  EXPECT_NE(opened.error().find(GetParam().message), std::string::npos) << opened.error();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoReaderRefusalTest,
    ::testing::Values(
        BadFile{"Missing", [](const auto& folder) { return folder / "missing.mp4"; }, "no file at"},
        BadFile{"Folder", [](const auto& folder) { return std::filesystem::path(folder); },
                "is a folder"},
        BadFile{"NotAVideo",
                [](const auto& folder) {
                  std::string noise(4096, '\0');
                  // A fixed seed gives the same noise on each run with a given C library.
                  std::srand(7);
                  for (char& c : noise) c = static_cast<char>(std::rand());
                  write_file(folder / "noise.mp4", noise);
                  return folder / "noise.mp4";
                },
                "not a video file that can be read"},
        BadFile{"Empty",
                [](const auto& folder) {
                  write_file(folder / "empty.mp4", "");
                  return folder / "empty.mp4";
                },
                "not a video file that can be read"},
        BadFile{"CutShort",
                [](const auto& folder) {
                  const std::string whole = record_flat_colours(folder);
                  std::ifstream in(whole, std::ios::binary);
                  // Copies just the first 300 bytes of a good recording. The expected message
                  // differs from the one for noise: the fault reported is the lack of a stream,
                  // not an unknown kind of file.
                  std::string head(300, '\0');
                  in.read(head.data(), static_cast<std::streamsize>(head.size()));
                  write_file(folder / "cut.mp4", head);
                  return folder / "cut.mp4";
                },
                "no readable video stream"},
        BadFile{"NotALocalFile",
                [](const auto&) { return std::filesystem::path("http://127.0.0.1:9/clip.mp4"); },
                "no file at"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gr
