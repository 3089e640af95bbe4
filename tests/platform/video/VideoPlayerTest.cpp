#include "platform/video/VideoPlayer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "MediaTestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/Bitmap.h"
#include "platform/video/VideoReader.h"
#include "support/TestVideos.h"

namespace gr {
namespace {

using testing::Rgb8;

const std::vector<Rgb8> kColours = {{200, 60, 30}, {40, 180, 90}, {70, 80, 220}};

struct PlayerRun {
  explicit PlayerRun(double step = 1.0 / 30.0) : engine(std::make_unique<FixedStepClock>(step)) {
    GameObject& object = engine.create_object("Video");
    player = &object.add_component<VideoPlayer>();
  }
  // Steps until the player is prepared (or `limit` frames went by).
  bool prepare(const std::filesystem::path& file, int limit = 3000) {
    player->url = file.string();
    player->prepare();
    for (int i = 0; i < limit && !player->isPrepared() && player->error().empty(); ++i) {
      engine.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return player->isPrepared();
  }
  Rgba8 centre() const { return target->pixels().at(target->width() / 2, target->height() / 2); }

  Engine engine;
  VideoPlayer* player = nullptr;
  RenderTexturePtr target = RenderTexture::create(40, 24);
};

void expect_colour(Rgba8 got, const Rgb8& want, const std::string& where) {
  EXPECT_NEAR(got.r, want[0], 10) << where;
  EXPECT_NEAR(got.g, want[1], 10) << where;
  EXPECT_NEAR(got.b, want[2], 10) << where;
}

TEST(VideoPlayerTest, ShowsEachPictureAtItsTimeScaledToTheTargetAndEndsAfterTheLast) {
  test::ScratchFolder folder;
  const auto video = testing::write_test_video(folder.path(), 64, 36, 9, kColours);
  PlayerRun run;
  run.player->target_texture = run.target;
  ASSERT_TRUE(run.prepare(video)) << run.player->error();
  EXPECT_FALSE(run.player->isPlaying());

  run.player->play();
  ASSERT_TRUE(run.player->isPlaying());
  // Between two frames the engine's time is already the next frame's: that frame is still time 0.
  run.engine.step();
  // Picture i at i / 30 s: one a frame on the 1/30 s step, into the 40 × 24 target.
  int frames_playing = 0;
  for (int i = 0; run.player->isPlaying() && i < 100; ++i) {
    expect_colour(run.centre(), kColours[static_cast<std::size_t>(i) % kColours.size()], "frame " + std::to_string(i));
    run.engine.step();
    ++frames_playing;
  }
  EXPECT_EQ(frames_playing, 9);
  EXPECT_EQ(run.player->frames_shown(), 9);
  EXPECT_EQ(run.target->width(), 40);
  EXPECT_EQ(run.target->height(), 24);
  EXPECT_TRUE(run.player->error().empty());
}

TEST(VideoPlayerTest, OnALongerStepTheVideoKeepsItsOwnSpeed) {
  test::ScratchFolder folder;
  // 24 pictures at 30 a second: 0.8 s. On a 1/8 s step the frames see 0, 0.125, ... 0.75 s.
  const auto video = testing::write_test_video(folder.path(), 64, 36, 24, kColours);
  PlayerRun run(0.125);
  run.player->target_texture = run.target;
  ASSERT_TRUE(run.prepare(video)) << run.player->error();
  run.player->play();
  run.engine.step();  // still time 0 (see above)
  int frames_playing = 0;
  for (int i = 0; run.player->isPlaying() && i < 100; ++i) {
    const int picture = static_cast<int>(i * 0.125 * 30 + 1e-9);  // the last picture that has begun
    expect_colour(run.centre(), kColours[static_cast<std::size_t>(picture) % kColours.size()],
                  "frame " + std::to_string(i) + ", picture " + std::to_string(picture));
    run.engine.step();
    ++frames_playing;
  }
  EXPECT_EQ(frames_playing, 7);  // over at 0.875 s, past the last picture's end (0.8 s)
  EXPECT_EQ(run.player->frames_shown(), 7);
}

TEST(VideoPlayerTest, PicturesSkippedOnALongStepChangeNoPictureThatIsShown) {
  test::ScratchFolder folder;
  // B-frames (pictures no other refers to) are what the player leaves undecoded: x264's own.
  const auto video = folder.path() / "bframes.mp4";
  const std::string command = "ffmpeg -v error -y -f lavfi -i testsrc2=size=160x90:rate=30:duration=2 "
                              "-c:v libx264 -bf 3 -pix_fmt yuv420p '" + video.string() + "'";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "no ffmpeg to make a video with B-frames";

  // Every picture, decoded in full at the target's size.
  std::vector<VideoFrame> all;
  {
    auto opened = VideoReader::open(video);
    ASSERT_TRUE(opened) << opened.error();
    opened.value()->set_output_size(40, 24);
    for (VideoFrame f; opened.value()->read_frame(f).value_or(false);) all.push_back(f);
  }
  ASSERT_EQ(all.size(), 60u);

  PlayerRun run(0.125);
  run.player->target_texture = run.target;
  ASSERT_TRUE(run.prepare(video)) << run.player->error();
  run.player->play();
  run.engine.step();  // still time 0
  for (int i = 0; run.player->isPlaying(); ++i) {
    const std::size_t due = std::min<std::size_t>(static_cast<std::size_t>(i * 0.125 * 30 + 1e-9), all.size() - 1);
    const Bitmap want = Bitmap::from_top_down(all[due].pixels.data(), 40, 24);
    ASSERT_TRUE(run.target->pixels() == want) << "step " << i << ", picture " << due;
    run.engine.step();
  }
  EXPECT_EQ(run.player->frames_shown(), 16);
}

TEST(VideoPlayerTest, PlayBeforePrepareStartsOnceTheFirstPictureIsReady) {
  test::ScratchFolder folder;
  const auto video = testing::write_test_video(folder.path(), 64, 36, 3, kColours);
  PlayerRun run;
  run.player->target_texture = run.target;
  run.player->url = video.string();
  run.player->play();
  EXPECT_TRUE(run.player->isPlaying());
  for (int i = 0; i < 3000 && run.player->frames_shown() == 0; ++i) {
    run.engine.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(run.player->frames_shown(), 1);
  expect_colour(run.centre(), kColours[0], "first picture");
}

TEST(VideoPlayerTest, AVideoOverTheRenderersPictureLimitIsRefused) {
  test::ScratchFolder folder;
  const auto video = folder.path() / "wide.avi";
  const std::string command = "ffmpeg -v error -y -f lavfi -i color=size=16400x16:rate=10:duration=0.2 "
                              "-c:v mjpeg -pix_fmt yuvj420p '" + video.string() + "'";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "no ffmpeg to make a very wide video";
  LogCapture log;
  PlayerRun run;
  run.player->target_texture = run.target;
  EXPECT_FALSE(run.prepare(video));
  EXPECT_NE(run.player->error().find("16400 × 16 has a side over the limit of 16384 pixels"), std::string::npos)
      << run.player->error();
}

// An MJPEG AVI of `frames` flat red pictures at 30 a second whose picture `damaged` (and only
// that one) holds no JPEG data: the decoder refuses it. Empty path without ffmpeg.
std::filesystem::path mjpeg_with_a_damaged_picture(const std::filesystem::path& folder, int frames, int damaged) {
  const auto video = folder / "damaged.avi";
  const std::string command = "ffmpeg -v error -y -f lavfi -i color=c=red:size=64x36:rate=30:duration=" +
                              std::to_string(frames / 30.0) + " -c:v mjpeg '" + video.string() + "'";
  if (std::system(command.c_str()) != 0) return {};
  std::string bytes = testing::read_bytes(video);
  // Picture chunks: "00dc", a little-endian size, then JPEG data (which starts FF D8).
  int picture = 0;
  for (std::size_t at = bytes.find("00dc"); at != std::string::npos; at = bytes.find("00dc", at + 4)) {
    if (at + 10 > bytes.size() || static_cast<unsigned char>(bytes[at + 8]) != 0xFF ||
        static_cast<unsigned char>(bytes[at + 9]) != 0xD8)
      continue;
    if (picture++ != damaged) continue;
    std::uint32_t size = 0;
    for (int i = 3; i >= 0; --i) size = (size << 8) | static_cast<unsigned char>(bytes[at + 4 + static_cast<std::size_t>(i)]);
    std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(at + 8), std::min<std::size_t>(size, bytes.size() - at - 8), '\0');
    testing::write_bytes(video, bytes);
    return video;
  }
  return {};
}

// Damaged data after a few good pictures, met while they still wait to be shown: the player
// counts as prepared, plays them, then fails with the decoder's reason (and so stops playing).
TEST(VideoPlayerTest, DamagedDataAfterTheFirstPicturesPlaysThemThenFails) {
  test::ScratchFolder folder;
  const auto video = mjpeg_with_a_damaged_picture(folder.path(), 9, 3);
  if (video.empty()) GTEST_SKIP() << "no ffmpeg to make an MJPEG video";
  LogCapture log;
  PlayerRun run;
  run.player->target_texture = run.target;
  ASSERT_TRUE(run.prepare(video)) << run.player->error();
  run.player->play();
  ASSERT_TRUE(run.player->isPlaying());
  for (int i = 0; i < 100 && run.player->isPlaying(); ++i) run.engine.step();
  EXPECT_FALSE(run.player->isPlaying());
  EXPECT_EQ(run.player->frames_shown(), 3);
  EXPECT_NE(run.player->error().find("damaged"), std::string::npos) << run.player->error();
  const auto errors = log.texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(video.string()), std::string::npos) << errors[0];
}

// Time stamps that jump 10^6 s after the third picture: the pause is cut to the longest a
// picture stays on, so playback ends after about that long instead of 10^6 s of frames.
TEST(VideoPlayerTest, AJumpInTheTimeStampsIsCutToTheLongestAPictureStaysOn) {
  test::ScratchFolder folder;
  const auto video = folder.path() / "jump.mkv";
  const std::string command = "ffmpeg -v error -y -f lavfi -i color=c=red:size=64x36:rate=30:duration=0.2 "
                              "-vf \"setpts='if(gte(N,3),PTS+1000000/TB,PTS)'\" -fps_mode passthrough -c:v mjpeg '" +
                              video.string() + "'";
  if (std::system(command.c_str()) != 0) GTEST_SKIP() << "no ffmpeg to make a Matroska video";
  PlayerRun run(0.125);
  run.player->target_texture = run.target;
  ASSERT_TRUE(run.prepare(video)) << run.player->error();
  run.player->play();
  run.engine.step();  // still time 0
  int frames_playing = 0;
  for (; run.player->isPlaying() && frames_playing < 10000; ++frames_playing) run.engine.step();
  EXPECT_FALSE(run.player->isPlaying());
  // Pictures at 0, 1/30 and 1/15 s, then three more 1/30 s apart from 1/15 s + 10 s on (the last
  // ends at 10.1667 s). The 1/8 s steps show the first and the third, the fifth (10.1 to 10.133 s)
  // at 10.125 s, and see the end at 10.25 s.
  const double longest = VideoPlayer::kLongestPicture;
  EXPECT_NEAR(run.player->position(), longest + 0.25, 0.01);
  EXPECT_EQ(run.player->frames_shown(), 3);
  EXPECT_EQ(frames_playing, static_cast<int>((longest + 0.25) / 0.125 + 0.5));
  EXPECT_TRUE(run.player->error().empty()) << run.player->error();
}

struct Refused {
  const char* name;
  std::filesystem::path (*make)(const std::filesystem::path& folder);
  const char* message;
};

class VideoPlayerRefusalTest : public ::testing::TestWithParam<Refused> {};

TEST_P(VideoPlayerRefusalTest, StaysUnpreparedAndLogsWhyOnce) {
  test::ScratchFolder folder;
  const auto file = GetParam().make(folder.path());
  LogCapture log;
  PlayerRun run;
  run.player->target_texture = run.target;
  EXPECT_FALSE(run.prepare(file, 3000));
  for (int i = 0; i < 5; ++i) run.engine.step();
  EXPECT_FALSE(run.player->isPrepared());
  EXPECT_NE(run.player->error().find(GetParam().message), std::string::npos) << run.player->error();
  const auto errors = log.texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(file.string()), std::string::npos) << errors[0];
  // Playing what cannot be prepared plays nothing.
  run.player->play();
  for (int i = 0; i < 5; ++i) run.engine.step();
  EXPECT_EQ(run.player->frames_shown(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VideoPlayerRefusalTest,
    ::testing::Values(
        Refused{"Missing", [](const auto& folder) { return folder / "missing.mp4"; }, "no file at"},
        Refused{"ZeroBytes",
                [](const auto& folder) {
                  testing::write_bytes(folder / "empty.mp4", "");
                  return folder / "empty.mp4";
                },
                "not a video file that can be read"},
        Refused{"TextNamedMp4",
                [](const auto& folder) {
                  testing::write_bytes(folder / "notes.mp4", "These are my notes, not a video.\n");
                  return folder / "notes.mp4";
                },
                "not a video file that can be read"},
        Refused{"Truncated",
                [](const auto& folder) {
                  const auto whole = testing::write_test_video(folder, 64, 36, 30);
                  const std::string bytes = testing::read_bytes(whole);
                  testing::write_bytes(folder / "cut.mp4", bytes.substr(0, bytes.size() / 3));
                  return folder / "cut.mp4";
                },
                "VideoReader"},
        Refused{"PlaylistNamingAnotherFile",
                [](const auto& folder) {
                  testing::write_test_video(folder, 64, 36, 3);
                  testing::write_bytes(folder / "list.mp4",
                                       "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nclip.mp4\n#EXT-X-ENDLIST\n");
                  return folder / "list.mp4";
                },
                "not a video file that can be read"},
        Refused{"ConcatList",
                [](const auto& folder) {
                  testing::write_bytes(folder / "list.mp4", "ffconcat version 1.0\nfile '/etc/passwd'\n");
                  return folder / "list.mp4";
                },
                "not a video file that can be read"},
        Refused{"Pipe",
                [](const auto& folder) {
                  const auto fifo = folder / "pipe.mp4";
                  ::mkfifo(fifo.c_str(), 0600);
                  return fifo;
                },
                "not a regular file"},
        Refused{"NetworkAddress",
                [](const auto&) { return std::filesystem::path("http://127.0.0.1:9/clip.mp4"); }, "no file at"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gr
