#include "media/myView.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/graph/Board.h"
#include "platform/graph/StateGraph.h"
#include "platform/java/desktop/MediaIndex.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/RawImage.h"
#include "platform/video/VideoPlayer.h"
#include "recording/Aspect.h"
#include "recording/RecordingFixture.h"
#include "support/SceneLoading.h"
#include "support/TestVideos.h"

namespace gr::testing {
namespace {

// The zeros stay in place for a file that is no GIF, so the size checks fail on it instead of the
// parser.
struct GifFacts {
  int width = 0;
  int height = 0;
  std::vector<int> delays;  // hundredths of a second, one per frame
};

// Reads what the tests check from a GIF89a file: the screen size and each frame's delay.
GifFacts read_gif(const std::filesystem::path& file) {
  const std::string b = read_bytes(file);
  GifFacts facts;
  // The six-byte signature and the seven-byte screen descriptor make up the 13 bytes that are read
  // below.
  if (b.size() < 13 || b.compare(0, 6, "GIF89a") != 0) return facts;
  // GIF numbers are little-endian: 0x20 0x03 gives 800. The casts stop bytes above 127 from being
  // sign-extended.
  auto u16 = [&](std::size_t at) { return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8); };
  facts.width = u16(6);
  facts.height = u16(8);
  std::size_t at = 13;
  // The top bit announces a global colour table of 3 × 2^(n+1) bytes, n being the low three bits.
  // With n = 7 that is 768 bytes, or 256 colours.
  if (b[10] & 0x80) at += 3u << ((b[10] & 7) + 1);
  // Data comes as blocks led by a length byte, and a zero length ends the chain. The last
  // increment steps over that zero.
  auto skip_blocks = [&] {
    while (at < b.size() && b[at] != 0) at += static_cast<unsigned char>(b[at]) + 1u;
    ++at;
  };
  while (at < b.size()) {
    const unsigned char kind = static_cast<unsigned char>(b[at]);
    if (kind == 0x21) {
      // A graphic control extension holds introducer, label, block size and flags before the
      // delay, which puts the delay at offset 4.
      if (static_cast<unsigned char>(b[at + 1]) == 0xF9) facts.delays.push_back(u16(at + 4));
      // Leaves the position on the first length byte, so extensions of other kinds are skipped the
      // same way.
      at += 2;
      skip_blocks();
    } else if (kind == 0x2C) {
      // The flags are the last of the image descriptor's ten bytes and may announce a local colour
      // table.
      const unsigned char flags = static_cast<unsigned char>(b[at + 9]);
      at += 10;
      if (flags & 0x80) at += 3u << ((flags & 7) + 1);
      ++at;  // LZW minimum code size
      skip_blocks();
    } else {
      break;  // the trailer
    }
  }
  return facts;
}

// The shipped converter scene on the fixture's engine, with a video in "pp".
struct MyViewTest : RecordingFixture {
  myView* view = nullptr;
  VideoPlayer* player = nullptr;
  Recorder* recorder = nullptr;
  std::vector<std::string> events;
  std::uint64_t observer = 0;

  MyViewTest() {
    testing::load_scene_file(engine, std::filesystem::path(GLYPHREEL_SOURCE_DIR) / "scenes" / "convert.json");
    view = engine.find_first_of_type<myView>();
    player = engine.find_first_of_type<VideoPlayer>();
    recorder = engine.find_first_of_type<Recorder>(true);
    observer = StateGraph::observe_events([this](const StateGraph&, std::string_view e) { events.emplace_back(e); });
  }
  ~MyViewTest() override { StateGraph::stop_observing(observer); }

  std::string video(int frames) {
    return write_test_video(storage.path(), 64, 36, frames, {{200, 60, 30}, {40, 180, 90}}).string();
  }
  void set_pp(const std::string& path) { engine.service<Board>().get_string("pp")->set(path); }
  std::string pp() { return engine.service<Board>().get_string("pp")->as_string(); }
  // The events are not cleared, so this stays true after the first conversion. A fixture is good
  // for one conversion.
  bool converted() { return std::find(events.begin(), events.end(), "isGif") != events.end(); }
  // Steps until "isGif" (or the frame limit); the GIF worker runs on its own thread meanwhile.
  bool run_until_converted(int limit = 4000) {
    for (int i = 0; i < limit && !converted(); ++i) {
      engine.step();
      // Frames run much faster than real time, so without these pauses the frame limit could be
      // used up before the other threads finish.
      if (recorder && recorder->running_workers() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      if (!player->isPrepared() && !player->isPlaying()) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return converted();
  }
};

struct Shape {
  Aspect aspect;
  int width, height;
  int nominal_width, nominal_height;
};

class MyViewShapeTest : public MyViewTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(MyViewShapeTest, TurnsTheVideoInPpIntoAGifOfItsDurationAndDeletesTheSource) {
  set_aspect_on_board(engine.service<Board>(), GetParam().aspect);
  const std::string source = video(30);  // 1 s
  set_pp(source);
  LogCapture log;
  ASSERT_TRUE(run_until_converted());

  EXPECT_EQ(view->texture()->width(), GetParam().width);
  EXPECT_EQ(view->texture()->height(), GetParam().height);
  EXPECT_EQ(view->nominal_width(), GetParam().nominal_width);
  EXPECT_EQ(view->nominal_height(), GetParam().nominal_height);
  EXPECT_EQ(engine.find_first_of_type<RawImage>()->texture, view->texture());

  const std::string gif = pp();
  EXPECT_EQ(gif, view->last_file);
  EXPECT_EQ(std::filesystem::path(gif).parent_path(), std::filesystem::path(storage.str() + "/Glyphreel"));
  const GifFacts facts = read_gif(gif);
  EXPECT_EQ(facts.width, GetParam().width);
  EXPECT_EQ(facts.height, GetParam().height);
  // 1 s at 8 frames a second; capture starts the frame after the first picture.
  EXPECT_EQ(facts.delays.size(), 7u);
  for (int delay : facts.delays) EXPECT_EQ(delay, 12);  // 125 ms in hundredths, to the even
  EXPECT_FALSE(std::filesystem::exists(source));
  for (const char* line : {"RecGif", "saved", "renderGifDone"}) EXPECT_TRUE(log.contains(line)) << line;
  EXPECT_TRUE(log.texts(LogLevel::Error).empty());
}

INSTANTIATE_TEST_SUITE_P(Shapes, MyViewShapeTest,
                         ::testing::Values(Shape{Aspect::Landscape, 800, 450, 1920, 1080},
                                           Shape{Aspect::Square, 800, 800, 1080, 1080},
                                           Shape{Aspect::Story, 450, 800, 1080, 1920}),
                         [](const auto& info) {
                           switch (info.param.aspect) {
                             case Aspect::Square: return std::string("Square");
                             case Aspect::Story: return std::string("Story");
                             default: return std::string("Wide");
                           }
                         });

TEST_F(MyViewTest, AVideoLongerThanTheBufferYieldsOnlyItsLastFrames) {
  set_field(*recorder, "m_BufferSize", 0.5f);  // 4 frames at 8 a second
  recorder->flush_memory();        // takes the new length
  set_pp(video(30));
  ASSERT_TRUE(run_until_converted());
  // The same 30-frame video gives 7 frames with the scene's own buffer, so the first 3 have been
  // dropped.
  EXPECT_EQ(read_gif(pp()).delays.size(), 4u);
}

TEST_F(MyViewTest, AMissingVideoPlayerIsFoundInTheSceneAndRemembered) {
  VideoPlayer* scene_player = player;
  // Emptied before the first step, so the view has to look the player up itself.
  view->video_player = {};
  set_pp(video(6));
  ASSERT_TRUE(run_until_converted());
  EXPECT_EQ(view->video_player.get(), scene_player);
}

TEST_F(MyViewTest, AFileThatCannotPlayWaitsAtPrepareKeepsTheFileAndSaysWhy) {
  const std::string text = storage.str() + "/notes.mp4";
  write_bytes(text, "not a video\n");
  set_pp(text);
  LogCapture log;
  // The player opens the file on a worker thread (loading FFmpeg first, the first time): at least
  // 60 frames, and on until it has answered.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (int i = 0; i < 60 || (log.texts(LogLevel::Error).empty() && std::chrono::steady_clock::now() < deadline); ++i) {
    engine.step();
    if (i >= 60) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_FALSE(converted());
  EXPECT_TRUE(std::filesystem::exists(text));
  EXPECT_EQ(pp(), text);
  const auto errors = log.texts(LogLevel::Error);
  // One error after at least 60 frames also shows that the failure is not logged again each frame.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find(text), std::string::npos) << errors[0];
  EXPECT_FALSE(log.contains("RecGif"));
}

TEST_F(MyViewTest, CaptureWaitsWhileTheRecorderIsBusyAndStartsOnceItIsPaused) {
  recorder->set_enabled(true);
  recorder->record();  // a canvas GIF is still being recorded
  // Sixty frames last 2 s, so the video is still playing through the ten frames checked below.
  set_pp(video(60));
  LogCapture log;
  for (int i = 0; i < 3000 && !player->isPlaying(); ++i) {
    engine.step();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_TRUE(player->isPlaying());
  for (int i = 0; i < 10; ++i) engine.step();
  EXPECT_FALSE(log.contains("RecGif"));
  recorder->pause();
  engine.step();
  engine.step();
  EXPECT_TRUE(log.contains("RecGif"));
}

// A canvas GIF recording that goes on while the whole video plays: the conversion captured
// nothing, so it must not save the recorder's frames (they are the canvas's) nor delete the video.
TEST_F(MyViewTest, AVideoThatPlaysWhileTheRecorderIsBusyIsKeptAndTheBusyRecordingLeftAlone) {
  recorder->set_enabled(true);
  recorder->record();  // a canvas GIF is being recorded
  const std::string source = video(12);
  set_pp(source);
  LogCapture log;
  bool played = false;
  for (int i = 0; i < 3000 && !(played && !player->isPlaying()); ++i) {
    engine.step();
    played = played || player->isPlaying();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  ASSERT_TRUE(played);
  for (int i = 0; i < 30; ++i) engine.step();
  EXPECT_TRUE(std::filesystem::exists(source));
  EXPECT_EQ(recorder->state(), RecorderState::Recording);
  EXPECT_FALSE(converted());
  EXPECT_FALSE(log.contains("RecGif"));
  EXPECT_TRUE(log.contains("is kept")) << "the converter says why nothing was made";
  // Once the recorder is free again the finished conversion does not start capturing.
  recorder->pause();
  for (int i = 0; i < 5; ++i) engine.step();
  EXPECT_FALSE(log.contains("RecGif"));
}

TEST_F(MyViewTest, TheMediaScannerIndexesTheGifASecondAfterItIsSaved) {
  set_pp(video(6));
  ASSERT_TRUE(run_until_converted());
  const std::string gif = pp();
  EXPECT_FALSE(MediaIndex::open(data_folder()).value()->find(gif).value());
  for (int i = 0; i < 31; ++i) engine.step();
  EXPECT_TRUE(MediaIndex::open(data_folder()).value()->find(gif).value());
}

}  // namespace
}  // namespace gr::testing
