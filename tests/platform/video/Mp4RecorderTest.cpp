/*
 * Records drawn test pictures into a scratch folder and judges the recorder by what is left there:
 * the streams and boxes of the finished MP4, its pictures decoded again, or the absence of a file.
 * A test fills in settings(), opens a recorder with make(), hands over pictures with their time in
 * seconds through commit_frame or commit_rows, and closes the file with finish(). The file is
 * probed or decoded after that, while stats() is read on either side of it. Refusals come back as
 * a Result whose message is searched for the reason.
 */
#include "platform/video/Mp4Recorder.h"

#include "platform/engine/PublishFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <optional>
#include <regex>
#include <thread>

#include "MediaTestSupport.h"
#include "platform/video/VideoReader.h"

namespace gr {
namespace {

using test::ScratchFolder;

// GoogleTest builds a new fixture for each test, so no test sees another's files. Recorders are
// locals of the test body and are gone before the folder member is destroyed.
class Mp4RecorderTest : public ::testing::Test {
 protected:
  Mp4Recorder::Settings settings(int width, int height) {
    Mp4Recorder::Settings s;
    s.width = width;
    s.height = height;
    s.output_folder = folder.path();
    return s;
  }

  // A failed create is reported here without stopping the test, since ASSERT_ macros cannot be
  // used in a function that returns a value. The caller gets nullptr then and has to check it
  // before its first use.
  std::unique_ptr<Mp4Recorder> make(Mp4Recorder::Settings s) {
    auto made = Mp4Recorder::create(std::move(s));
    EXPECT_TRUE(made.ok()) << made.error();
    return made.ok() ? std::move(made).value() : nullptr;
  }

  Result<std::string> finish(Mp4Recorder& recorder) { return recorder.finish(); }

  ScratchFolder folder;
};

struct Size {
  int width;
  int height;
};

class Mp4RecorderSizeTest : public Mp4RecorderTest, public ::testing::WithParamInterface<Size> {};

TEST_P(Mp4RecorderSizeTest, WritesH264At30FpsWithoutAudioIndexFirst) {
  const auto [width, height] = GetParam();
  constexpr int kFrames = 20;
  auto recorder = make(settings(width, height));
  ASSERT_TRUE(recorder);
  for (int i = 0; i < kFrames; ++i) {
    const auto pixels = test::pattern_frame(width, height, i);
    ASSERT_TRUE(recorder->commit_frame(pixels, width, height, i / 30.0).ok());
  }
  auto finished = finish(*recorder);
  ASSERT_TRUE(finished.ok()) << finished.error();
  EXPECT_EQ(finished.value(), recorder->output_path());
  EXPECT_TRUE(std::filesystem::path(finished.value()).is_absolute());

  const auto probed = test::probe(finished.value());
  ASSERT_EQ(probed.error, "");
  EXPECT_EQ(probed.codec, "h264");
  EXPECT_EQ(probed.pixel_format, "yuv420p");
  // Tagged with the matrix and range the frames were converted with (Yuv420Converter).
  EXPECT_EQ(probed.colour_space, "smpte170m");
  EXPECT_EQ(probed.colour_range, "tv");
  EXPECT_EQ(probed.width, width);
  EXPECT_EQ(probed.height, height);
  EXPECT_EQ(probed.avg_rate_num, 30);
  EXPECT_EQ(probed.avg_rate_den, 1);
  EXPECT_EQ(probed.real_rate_num, 30);
  EXPECT_EQ(probed.real_rate_den, 1);
  EXPECT_EQ(probed.video_streams, 1);
  EXPECT_EQ(probed.audio_streams, 0);
  EXPECT_EQ(probed.other_streams, 0);
  EXPECT_EQ(probed.packets, kFrames);
  // 20 frames last 0.667 s only if the last one is given its full 1/30 s. Ending at its start
  // would give 0.633 s, far outside the tolerance.
  EXPECT_NEAR(probed.stream_duration, kFrames / 30.0, 1e-3);

  const auto boxes = test::top_level_boxes(finished.value());
  const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
  const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
  // Both boxes have to be found first: with mdat absent its iterator would be end(), and the order
  // check below would pass for a moov anywhere.
  ASSERT_NE(moov, boxes.end());
  ASSERT_NE(mdat, boxes.end());
  EXPECT_LT(moov - boxes.begin(), mdat - boxes.begin()) << "the index must come before the data";
}

INSTANTIATE_TEST_SUITE_P(CaptureTargetSizes, Mp4RecorderSizeTest,
                         ::testing::Values(Size{1280, 720}, Size{720, 720}),
                         [](const auto& info) {
                           return std::to_string(info.param.width) + "x" +
                                  std::to_string(info.param.height);
                         });

TEST_F(Mp4RecorderTest, NamesTheFileByTimeAndKeepsItUnderATemporaryNameUntilTheTrailer) {
  auto recorder = make(settings(64, 64));
  ASSERT_TRUE(recorder);
  const std::filesystem::path final_path = recorder->output_path();
  EXPECT_EQ(final_path.parent_path(), std::filesystem::absolute(folder.path()));
  EXPECT_TRUE(std::regex_match(final_path.filename().string(),
                               std::regex(R"(recording_\d{4}_\d\d_\d\d_\d\d_\d\d_\d\d_\d{3}\.mp4)")))
      << final_path;
  const std::filesystem::path temporary = recorder->temporary_path();
  EXPECT_EQ(temporary.parent_path(), final_path.parent_path());
  EXPECT_TRUE(is_publish_temporary(temporary.filename().string())) << temporary;

  const auto pixels = test::pattern_frame(64, 64, 0);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(recorder->commit_frame(pixels, 64, 64, i / 30.0).ok());
  EXPECT_EQ(folder.file_names(), std::vector<std::string>{temporary.filename().string()});

  auto finished = finish(*recorder);
  ASSERT_TRUE(finished.ok()) << finished.error();
  EXPECT_EQ(folder.file_names(), std::vector<std::string>{final_path.filename().string()});
}

TEST_F(Mp4RecorderTest, ANameTakenWhileRecordingIsKeptAndTheFileGetsANumber) {
  auto recorder = make(settings(64, 64));
  ASSERT_TRUE(recorder);
  const std::string proposed = recorder->output_path();
  const auto pixels = test::pattern_frame(64, 64, 0);
  ASSERT_TRUE(recorder->commit_frame(pixels, 64, 64, 0.0).ok());
  // The stream is a temporary that closes at the end of this statement, so the text is in the file
  // before finish() runs.
  std::ofstream(proposed) << "another program's file";
  auto finished = finish(*recorder);
  ASSERT_TRUE(finished.ok()) << finished.error();
  // Cuts the four characters of .mp4 and puts the number before the extension: a name ending in
  // _123.mp4 becomes _123_1.mp4.
  EXPECT_EQ(finished.value(), proposed.substr(0, proposed.size() - 4) + "_1.mp4");
  std::ifstream kept(proposed);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "another program's file");
  EXPECT_GT(std::filesystem::file_size(finished.value()), 100u);
}

TEST_F(Mp4RecorderTest, RecordersMadeAtTheSameMomentGetDifferentFiles) {
  auto first = make(settings(64, 64));
  auto second = make(settings(64, 64));
  ASSERT_TRUE(first && second);
  EXPECT_NE(first->output_path(), second->output_path());
  EXPECT_NE(first->temporary_path(), second->temporary_path());
}

TEST_F(Mp4RecorderTest, DisposalWithoutFinishLeavesNoFile) {
  {
    // The inner block ends the recorder's life before the folder is listed, so its destructor has
    // to leave nothing behind although eight frames were already handed over.
    auto recorder = make(settings(320, 240));
    ASSERT_TRUE(recorder);
    for (int i = 0; i < 8; ++i) {
      const auto pixels = test::pattern_frame(320, 240, i);
      ASSERT_TRUE(recorder->commit_frame(pixels, 320, 240, i / 30.0).ok());
    }
  }
  EXPECT_TRUE(folder.file_names().empty());
}

TEST_F(Mp4RecorderTest, FinishWithoutFramesReportsAnErrorAndLeavesNoFile) {
  auto recorder = make(settings(64, 64));
  ASSERT_TRUE(recorder);
  auto finished = finish(*recorder);
  ASSERT_FALSE(finished.ok());
  EXPECT_NE(finished.error().find("no frame was recorded"), std::string::npos) << finished.error();
  EXPECT_TRUE(folder.file_names().empty());
}

// The recorder records on one thread and is handed over to another for the finish (as a
// background job does), which gets the finished file's path.
TEST_F(Mp4RecorderTest, FinishesOnTheThreadItWasHandedTo) {
  auto recorder = make(settings(64, 64));
  ASSERT_TRUE(recorder);
  const auto pixels = test::flat_frame(64, 64, 10, 20, 30);
  ASSERT_TRUE(recorder->commit_frame(pixels, 64, 64, 0.0).ok());
  // Read before the hand-over, because the move into the lambda leaves recorder null.
  const std::string expected = recorder->output_path();
  std::optional<Result<std::string>> received;
  std::thread finisher([&received, owned = std::move(recorder)] { received = owned->finish(); });
  finisher.join();
  ASSERT_TRUE(received && received->ok()) << (received ? received->error() : "no result");
  EXPECT_EQ(received->value(), expected);
  EXPECT_TRUE(std::filesystem::exists(expected));
}

TEST_F(Mp4RecorderTest, LateAndRepeatedFramesAreDroppedAndGapsKeepTheirTime) {
  // Seconds on a clock that started long before the recording: the file still starts at 0.
  constexpr double kStart = 10.0;
  // Traced in order: 0 and 1 are taken, the second 1 repeats a slot, 2 is taken, 1.5 lies behind
  // it, 5 leaves slots 3 and 4 empty, and 6 follows. That gives five accepted, two dropped and two
  // skipped.
  const double stamps[] = {0, 1, 1, 2, 1.5, 5, 6};  // in frames of 1/30 s
  auto recorder = make(settings(64, 64));
  ASSERT_TRUE(recorder);
  for (int i = 0; i < 7; ++i) {
    const auto pixels = test::pattern_frame(64, 64, i);
    // A dropped frame is not an error: commit_frame returns ok for it and only the stats tell.
    ASSERT_TRUE(recorder->commit_frame(pixels, 64, 64, kStart + stamps[i] / 30.0).ok());
  }
  const auto stats = recorder->stats();
  EXPECT_EQ(stats.frames_accepted, 5);
  EXPECT_EQ(stats.frames_dropped, 2);
  EXPECT_EQ(stats.slots_skipped, 2);
  auto finished = finish(*recorder);
  ASSERT_TRUE(finished.ok()) << finished.error();
  const auto probed = test::probe(finished.value());
  EXPECT_EQ(probed.packets, 5);
  // Slot 6 is the last one used and lasts until 7 / 30 = 0.233 s. Five frames set end to end would
  // last just 0.167 s.
  EXPECT_NEAR(probed.stream_duration, 7 / 30.0, 1e-3) << "the last frame ends at slot 7";
}

TEST_F(Mp4RecorderTest, PutsAKeyFrameAtLeastEveryThreeSeconds) {
  constexpr int kFrames = 200;
  auto recorder = make(settings(96, 64));
  ASSERT_TRUE(recorder);
  for (int i = 0; i < kFrames; ++i) {
    const auto pixels = test::pattern_frame(96, 64, i);
    ASSERT_TRUE(recorder->commit_frame(pixels, 96, 64, i / 30.0).ok());
  }
  auto finished = finish(*recorder);
  ASSERT_TRUE(finished.ok()) << finished.error();
  const auto keys = test::probe(finished.value()).key_frame_pts;
  ASSERT_FALSE(keys.empty());
  EXPECT_EQ(keys.front(), 0);
  std::int64_t previous = 0;
  for (std::int64_t key : keys) {
    EXPECT_LE(key - previous, 90) << "key frames at " << previous << " and " << key;
    previous = key;
  }
  // The loop measures only the gaps between key frames. The stretch after the last one needs its
  // own check, or a file with a single key frame at 0 would pass.
  EXPECT_LE(kFrames - previous, 90);
}

TEST_F(Mp4RecorderTest, BlockedProducerLosesNoFrameWithAOneFrameQueue) {
  constexpr int kFrames = 24;
  auto s = settings(320, 240);
  // With room for one frame, a producer that comes faster than the encoder has to wait inside
  // commit_frame. Giving up instead would cost frames and show as missing packets.
  s.queue_depth = 1;
  auto recorder = make(std::move(s));
  ASSERT_TRUE(recorder);
  const auto pixels = test::pattern_frame(320, 240, 3);
  for (int i = 0; i < kFrames; ++i) ASSERT_TRUE(recorder->commit_frame(pixels, 320, 240, i / 30.0).ok());
  auto finished = finish(*recorder);
  ASSERT_TRUE(finished.ok()) << finished.error();
  EXPECT_EQ(test::probe(finished.value()).packets, kFrames);
}

// Every decoded frame of a file, RGBA top row first.
std::vector<std::vector<std::uint8_t>> decoded_frames(const std::string& path) {
  std::vector<std::vector<std::uint8_t>> frames;
  auto opened = VideoReader::open(path);
  // An error gives an empty or shortened list besides the failure, so callers check the number of
  // frames before they index it.
  if (!opened) {
    ADD_FAILURE() << opened.error();
    return frames;
  }
  VideoFrame frame;
  for (;;) {
    auto more = opened.value()->read_frame(frame);
    if (!more) {
      ADD_FAILURE() << more.error();
      break;
    }
    if (!more.value()) break;
    frames.push_back(frame.pixels);
  }
  return frames;
}

// The rows of a top-row-first frame laid out as a renderer stores them: bottom row first, each
// row followed by `padding` spare bytes.
std::vector<std::uint8_t> bottom_first(const std::vector<std::uint8_t>& top_first, int width, int height,
                                       std::size_t padding) {
  const std::size_t row = static_cast<std::size_t>(width) * 4, stride = row + padding;
  // The spare bytes get a non-zero value, so that padding taken for pixels changes the colours
  // instead of passing as black.
  std::vector<std::uint8_t> out(stride * static_cast<std::size_t>(height), 0xEE);
  // Row y goes to place height - 1 - y. For 96 × 64 with 8 spare bytes a row is 384 bytes and the
  // stride 392, so the top row starts at 63 * 392 = 24696.
  for (int y = 0; y < height; ++y)
    std::copy_n(top_first.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                out.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * stride));
  return out;
}

// With hold_repeated_frames a repeat costs no encoding: the picture before stays on. A change
// after a hold is encoded at its own slot, a hold longer than the key-frame interval gets a key
// frame (the held picture again) and a hold to the end is encoded once more at its last slot, so
// the file lasts as long as the frames handed over. Repeats come here as rows bottom first.
TEST_F(Mp4RecorderTest, HeldRepeatsKeepTheirTimeWithoutBeingEncoded) {
  constexpr int kWidth = 96, kHeight = 64, kLast = 120;
  constexpr std::ptrdiff_t kStride = kWidth * 4 + 8;
  auto s = settings(kWidth, kHeight);
  s.hold_repeated_frames = true;
  auto recorder = make(std::move(s));
  ASSERT_TRUE(recorder);
  // Picture 0 is slot 0 alone, picture 1 covers slots 1 to 9 and picture 2 slots 10 to 120, which
  // makes two changes, a short hold and a long one.
  const auto picture = [](int slot) { return test::pattern_frame(kWidth, kHeight, slot < 1 ? 0 : slot < 10 ? 1 : 2); };
  for (int slot = 0; slot <= kLast; ++slot) {
    const auto top_first = picture(slot);
    // Packed frames and padded, bottom-first rows take turns, so a repeat is recognised only if
    // the pictures are compared and not the bytes as stored. Slot 2, packed, has to match slot 1,
    // stored upside down.
    if (slot % 2 == 0) {
      ASSERT_TRUE(recorder->commit_frame(top_first, kWidth, kHeight, slot / 30.0).ok());
    } else {
      const auto stored = bottom_first(top_first, kWidth, kHeight, kStride - kWidth * 4);
      ASSERT_TRUE(recorder->commit_rows(stored.data() + (kHeight - 1) * kStride, -kStride, kWidth, kHeight, slot / 30.0).ok());
    }
  }
  auto stats = recorder->stats();
  EXPECT_EQ(stats.frames_accepted, 4);  // slots 0, 1, 10 and the key frame at 90
  EXPECT_EQ(stats.frames_held, kLast + 1 - 4);
  EXPECT_EQ(stats.frames_dropped, 0);
  EXPECT_EQ(stats.slots_skipped, 0);
  auto finished = finish(*recorder);
  ASSERT_TRUE(finished.ok()) << finished.error();
  stats = recorder->stats();
  // finish() encodes slot 120 from the held picture, which moves one frame from held to accepted:
  // 5 and 116, still 121 together.
  EXPECT_EQ(stats.frames_accepted, 5);
  EXPECT_EQ(stats.frames_held, kLast + 1 - 5);

  const auto probed = test::probe(finished.value());
  EXPECT_EQ(probed.packet_pts, (std::vector<std::int64_t>{0, 1, 10, 90, kLast}));
  EXPECT_NEAR(probed.stream_duration, (kLast + 1) / 30.0, 1e-3);
  ASSERT_FALSE(probed.key_frame_pts.empty());
  EXPECT_EQ(probed.key_frame_pts.front(), 0);
  // A packet at 90 is not enough, it has to be a key frame: 90 slots are 3 s after the one at 0.
  // The next would be due at 180, past the end.
  EXPECT_NE(std::find(probed.key_frame_pts.begin(), probed.key_frame_pts.end(), 90), probed.key_frame_pts.end());
  // Each picture in the file is the one handed over for its slot (within the encoder's loss).
  const auto decoded = decoded_frames(finished.value());
  ASSERT_EQ(decoded.size(), probed.packet_pts.size());
  for (std::size_t i = 0; i < decoded.size(); ++i) {
    const auto expected = picture(static_cast<int>(probed.packet_pts[i]));
    double error = 0;
    // Sums the absolute difference over every byte, alpha included, so the limit below is a mean
    // of 6 steps out of 255.
    for (std::size_t b = 0; b < expected.size(); ++b) error += std::abs(int(decoded[i][b]) - int(expected[b]));
    EXPECT_LT(error / static_cast<double>(expected.size()), 6.0) << "packet at slot " << probed.packet_pts[i];
  }
}

TEST_F(Mp4RecorderTest, RowsHandedOverBottomFirstMakeTheSameVideoAsPackedFrames) {
  constexpr int kWidth = 96, kHeight = 64, kFrames = 8;
  constexpr std::size_t kPadding = 12;
  constexpr std::ptrdiff_t kStride = kWidth * 4 + kPadding;
  auto packed = make(settings(kWidth, kHeight));
  auto rows = make(settings(kWidth, kHeight));
  ASSERT_TRUE(packed && rows);
  for (int i = 0; i < kFrames; ++i) {
    const auto top_first = test::pattern_frame(kWidth, kHeight, i);
    ASSERT_TRUE(packed->commit_frame(top_first, kWidth, kHeight, i / 30.0).ok());
    const auto stored = bottom_first(top_first, kWidth, kHeight, kPadding);
    const std::uint8_t* top_row = stored.data() + (kHeight - 1) * kStride;
    ASSERT_TRUE(rows->commit_rows(top_row, -kStride, kWidth, kHeight, i / 30.0).ok());
  }
  // A second frame for the last slot is dropped as with commit_frame.
  const auto extra = test::flat_frame(kWidth, kHeight, 9, 9, 9);
  // Same call with a positive step and no padding, for rows stored top first. The flat colour is
  // unlike the pattern, so a frame taken by mistake would show up in the comparison.
  ASSERT_TRUE(rows->commit_rows(extra.data(), kWidth * 4, kWidth, kHeight, (kFrames - 1) / 30.0).ok());
  EXPECT_EQ(rows->stats().frames_accepted, kFrames);
  EXPECT_EQ(rows->stats().frames_dropped, 1);

  auto packed_file = finish(*packed);
  auto rows_file = finish(*rows);
  ASSERT_TRUE(packed_file.ok() && rows_file.ok()) << packed_file.error() << rows_file.error();
  const auto expected = decoded_frames(packed_file.value());
  const auto got = decoded_frames(rows_file.value());
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kFrames));
  ASSERT_EQ(got.size(), expected.size());
  // Exact equality is asked for here, not a tolerance: both recorders get the same pixels and
  // settings. EXPECT_TRUE with == keeps a failure from printing pixel values.
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i] == expected[i]) << "frame " << i << " differs";
}

TEST_F(Mp4RecorderTest, RefusesRowsThatDoNotFit) {
  auto recorder = make(settings(64, 64));
  ASSERT_TRUE(recorder);
  const auto pixels = test::flat_frame(64, 64, 1, 2, 3);
  auto wrong_size = recorder->commit_rows(pixels.data(), 64 * 4, 64, 32, 0.0);
  EXPECT_NE(wrong_size.error().find("frame of 64x32 refused"), std::string::npos) << wrong_size.error();
  // Points at the top row of a bottom-first buffer, so only the step is at fault: 64 pixels of 4
  // bytes need 256, and its size counts without the sign. -255 is one byte short.
  auto short_step = recorder->commit_rows(pixels.data() + 63 * 256, -255, 64, 64, 0.0);
  EXPECT_NE(short_step.error().find("row step of at least 256 bytes, got -255"), std::string::npos)
      << short_step.error();
  auto no_pixels = recorder->commit_rows(nullptr, 256, 64, 64, 0.0);
  EXPECT_NE(no_pixels.error().find("no pixels"), std::string::npos) << no_pixels.error();
  EXPECT_EQ(recorder->stats().frames_accepted, 0);
}

struct BadSettings {
  const char* name;
  void (*change)(Mp4Recorder::Settings&);
  const char* message;
};

class Mp4RecorderSettingsTest : public Mp4RecorderTest,
                                public ::testing::WithParamInterface<BadSettings> {};

TEST_P(Mp4RecorderSettingsTest, RefusesWithAMessageNamingTheInput) {
  auto s = settings(1280, 720);
  // The settings are valid until this one change, so the message can be put down to it.
  GetParam().change(s);
  auto made = Mp4Recorder::create(std::move(s));
  ASSERT_FALSE(made.ok());
  EXPECT_NE(made.error().find(GetParam().message), std::string::npos) << made.error();
  EXPECT_TRUE(folder.file_names().empty());
}

// NaN has its own case because every ordered comparison with it is false, so a check such as rate
// <= 0 lets it through. The two audio settings are tried one at a time, as either alone has to be
// refused.
INSTANTIATE_TEST_SUITE_P(
    Cases, Mp4RecorderSettingsTest,
    ::testing::Values(
        BadSettings{"OddWidth", [](auto& s) { s.width = 1279; }, "frame size 1279x720"},
        BadSettings{"ZeroHeight", [](auto& s) { s.height = 0; }, "frame size 1280x0"},
        BadSettings{"ZeroFrameRate", [](auto& s) { s.frame_rate = 0; }, "frame rate"},
        BadSettings{"NanFrameRate",
                    [](auto& s) { s.frame_rate = std::numeric_limits<float>::quiet_NaN(); },
                    "frame rate"},
        BadSettings{"AudioRate", [](auto& s) { s.audio_sample_rate = 44100; }, "audio"},
        BadSettings{"AudioChannels", [](auto& s) { s.audio_channel_count = 2; }, "audio"},
        BadSettings{"ZeroBitRate", [](auto& s) { s.bit_rate = 0; }, "bit rate 0"},
        BadSettings{"ZeroKeyFrameInterval", [](auto& s) { s.key_frame_interval = 0; },
                    "key-frame interval"},
        BadSettings{"UnknownPreset", [](auto& s) { s.preset = "warpspeed"; }, "preset 'warpspeed'"},
        BadSettings{"MissingFolder",
                    [](auto& s) { s.output_folder /= "missing"; }, "does not exist"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Mp4RecorderTest, RefusesFramesThatDoNotFitAndCallsAfterFinish) {
  auto recorder = make(settings(64, 64));
  ASSERT_TRUE(recorder);
  const auto pixels = test::flat_frame(64, 64, 1, 2, 3);
  // One row short of a 64 × 64 frame: 64 * 63 * 4 = 16128 bytes, the number the message has to
  // name.
  const std::vector<std::uint8_t> short_pixels(64 * 63 * 4);

  auto wrong_size = recorder->commit_frame(pixels, 64, 32, 0.0);
  EXPECT_NE(wrong_size.error().find("frame of 64x32 refused"), std::string::npos) << wrong_size.error();
  auto too_short = recorder->commit_frame(short_pixels, 64, 64, 0.0);
  EXPECT_NE(too_short.error().find("16128 bytes"), std::string::npos) << too_short.error();
  auto not_a_time = recorder->commit_frame(pixels, 64, 64, std::nan(""));
  EXPECT_NE(not_a_time.error().find("time stamp"), std::string::npos) << not_a_time.error();
  EXPECT_EQ(recorder->stats().frames_accepted, 0);

  // The three refusals above must leave the recorder usable, so a good frame at time 0 is still
  // taken.
  ASSERT_TRUE(recorder->commit_frame(pixels, 64, 64, 0.0).ok());
  auto finished = finish(*recorder);
  ASSERT_TRUE(finished.ok()) << finished.error();
  // The frame itself fits and is later than the last one, which leaves the earlier finish() as the
  // only ground for refusal.
  auto late = recorder->commit_frame(pixels, 64, 64, 1.0);
  EXPECT_NE(late.error().find("finish was already called"), std::string::npos) << late.error();
  auto again = recorder->finish();
  EXPECT_NE(again.error().find("finish was already called"), std::string::npos) << again.error();
}

}  // namespace
}  // namespace gr
