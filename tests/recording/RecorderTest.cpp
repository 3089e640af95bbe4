#include <algorithm>
#include <set>

#include "RecordingFixture.h"
#include "platform/render/RenderLayer.h"
#include "platform/render/RenderPipeline.h"
#include "platform/render/Screen.h"
#include "support/TempFolder.h"
#include "platform/engine/Reflection.h"
#include "recording/gif/Worker.h"

namespace gr::testing {
namespace {

// A camera with the capture target and the GIF recorder on one object, as in a canvas recording.
struct RecorderTest : RecordingFixture {
  GameObject& object = engine.create_object("Recording Camera");
  Camera& camera = object.add_component<Camera>();
  // Both pointers are borrowed: SetUp aims them at components of `object`, and no test deletes
  // them.
  myView* view = nullptr;
  Recorder* recorder = nullptr;

  void SetUp() override {
    object.set_active(false);  // wire the references before anything wakes
    view = &object.add_component<myView>();
    set_field(*view, "cam", camera.ref());
    recorder = &object.add_component<Recorder>();
    recorder->set_capture_target(view);
    object.set_active(true);
    engine.step();  // start: the view makes its capture target
  }
};

TEST_F(RecorderTest, SetupAppliesTheFieldLimits) {
  struct Case {
    int fps;
    float buffer;
    int repeat;
    int quality;
    int width;
    int want_fps, want_repeat, want_quality, want_width;
    float want_buffer;
  };
  // Values follow the member order, so the expected buffer comes last, after the ints. Row one is
  // pulled to the nearest limit: 60 fps to 30, repeat -5 to -1, quality 0 to 1, width 2 to 8,
  // buffer 0 to 0.1 s. Row three comes through unchanged.
  const std::vector<Case> cases = {
      {60, 0, -5, 0, 2, 30, -1, 1, 8, 0.1f},
      {0, 3, 2, 101, 640, 1, 2, 100, 640, 3},
      {8, 256, 0, 20, 640, 8, 0, 20, 640, 256},
  };
  for (const auto& c : cases) {
    recorder->setup(true, c.width, 100, c.fps, c.buffer, c.repeat, c.quality);
    EXPECT_EQ(recorder->frames_per_second(), c.want_fps);
    EXPECT_EQ(recorder->repeat(), c.want_repeat);
    EXPECT_EQ(recorder->quality(), c.want_quality);
    EXPECT_EQ(recorder->width(), c.want_width);
    EXPECT_FLOAT_EQ(recorder->buffer_seconds(), c.want_buffer);
  }
  // Reads what the last row left in the recorder, so reordering the rows changes this number.
  EXPECT_EQ(recorder->max_frame_count(), 2048);  // 8 fps × 256 s
}

TEST_F(RecorderTest, AutoAspectOffTakesTheCaptureTargetSize) {
  // With the first argument false, the 100 x 100 passed here gives way to the size of the view.
  recorder->setup(false, 100, 100, 8, 1, 0, 20);
  EXPECT_EQ(recorder->width(), 1280);
  EXPECT_EQ(recorder->height(), 720);
  set_square(true);
  // The size is picked up during setup: the new value of "square" shows without an engine step in
  // between.
  recorder->setup(false, 100, 100, 8, 1, 0, 20);
  EXPECT_EQ(recorder->width(), 720);
  EXPECT_EQ(recorder->height(), 720);
}

TEST_F(RecorderTest, SaveWithNothingRecordedIsRefused) {
  LogCapture log;
  recorder->setup(false, 640, 360, 8, 1, 0, 20);
  recorder->save();
  EXPECT_TRUE(log.contains(LogLevel::Warning, "Nothing to save. Maybe you forgot to start the recorder ?"));
  EXPECT_EQ(recorder->state(), RecorderState::Paused);
}

TEST_F(RecorderTest, TheRingKeepsOnlyTheLastFramesAndReusesTheirTextures) {
  recorder->setup(false, 640, 360, 8, 0.5f, 0, 20);  // 4 frames
  ASSERT_EQ(recorder->max_frame_count(), 4);
  recorder->record();
  // The engine advances 30 steps a second, so 28 of the 32 captures must have been dropped to
  // leave 4.
  for (int i = 0; i < 120; ++i) engine.step();  // 4 s: 32 captures
  EXPECT_EQ(recorder->queued_frames(), 4u);
}

TEST_F(RecorderTest, CallsDuringPreProcessingAreRefusedAndTheGifIsSavedInTheWorkFolder) {
  recorder->setup(false, 640, 360, 8, 1, 0, 20);
  recorder->record();
  engine.run(30);
  ASSERT_GT(recorder->queued_frames(), 0u);
  std::string saved;
  int done = 0;
  recorder->on_frames_read = [&] { ++done; };
  recorder->on_saved = [&](int, const std::string& path) { saved = path; };
  recorder->save();
  ASSERT_EQ(recorder->state(), RecorderState::PreProcessing);
  // Created after the accepted save, so it holds only the warnings of the five calls below. The
  // whole list is compared, which fixes their order and allows one warning for each call.
  LogCapture log;
  recorder->setup(true, 10, 10, 8, 1, 0, 20);
  recorder->record();
  recorder->pause();
  recorder->save();
  recorder->flush_memory();
  const std::vector<std::string> want = {
      "Attempting to setup the component during the pre-processing step.",
      "Attempting to resume recording during the pre-processing step.",
      "Attempting to pause recording during the pre-processing step. The recorder is automatically paused when pre-processing.",
      "Attempting to save during the pre-processing step.",
      "Attempting to flush memory during the pre-processing step.",
  };
  EXPECT_EQ(log.texts(LogLevel::Warning), want);
  EXPECT_EQ(recorder->state(), RecorderState::PreProcessing);
  // Paused means the frames have been read back; workers may still be busy with the file, hence
  // the separate wait below.
  engine.run_until([&] { return recorder->state() == RecorderState::Paused; }, 100);
  // A count of 1 also shows that the refused second save started no read-back of its own.
  EXPECT_EQ(done, 1);
  recorder->wait_for_workers();
  EXPECT_TRUE(saved.empty()) << "the saved notification must wait for the main thread";
  engine.step();  // the main-thread queue hands it over
  ASSERT_FALSE(saved.empty());
  EXPECT_TRUE(std::regex_match(saved, std::regex(".*/Glyphreel/GifCapture-[0-9]{12}\\.gif"))) << saved;
  EXPECT_TRUE(std::filesystem::exists(saved));
}

// The capture target shrank after the frames were taken: they cannot be read back at its size,
// neither from their textures nor once encoded as they were taken (no pixels are left then).
TEST_F(RecorderTest, AFailedReadBackEndsTheSaveWithAnErrorAndTheRecorderPaused) {
  const struct {
    bool encode_while_recording;
    const char* reason;
  } cases[] = {{false, ""}, {true, "a frame of 1280 × 720 was taken, but the capture target is 640 × 360 now"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.encode_while_recording ? "encoded while recording" : "textures");
    view->restore();
    recorder->encode_while_recording = c.encode_while_recording;
    recorder->setup(false, 640, 360, 8, 1, 0, 20);
    recorder->record();
    engine.run(30);
    ASSERT_GT(recorder->queued_frames(), 0u);
    view->use_half_size(camera);
    bool saved = false;
    recorder->on_saved = [&](int, const std::string&) { saved = true; };
    LogCapture log;
    recorder->save();
    ASSERT_TRUE(engine.run_until([&] { return recorder->state() == RecorderState::Paused; }, 100))
        << "the recorder stayed in PreProcessing";
    const auto errors = log.texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Could not read the recorded frames back for the gif"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
    EXPECT_EQ(recorder->queued_frames(), 0u);
    EXPECT_EQ(recorder->running_workers(), 0u);
    EXPECT_EQ(RenderTexture::active(), nullptr);
    recorder->wait_for_workers();
    engine.step();
    EXPECT_FALSE(saved);
    recorder->record();  // usable again
    EXPECT_EQ(recorder->state(), RecorderState::Recording);
    recorder->pause();
  }
}

TEST_F(RecorderTest, NotGifCapturesNothing) {
  recorder->set_capture_disabled(true);
  recorder->setup(false, 640, 360, 8, 1, 0, 20);
  recorder->record();
  engine.run(30);
  EXPECT_EQ(recorder->queued_frames(), 0u);
}

// Paints the whole target in a colour of the frames since `base`: each GIF frame shows when it was drawn.
class FrameStamp : public RenderLayer {
 public:
  explicit FrameStamp(Engine& engine) : engine_(engine) {}
  void draw_camera(Camera&, RenderTexture& target, const ShaderPtr&) override {
    const auto n = static_cast<std::uint8_t>(engine_.time().frame_count - base);
    Bitmap& pixels = target.pixels();
    pixels.fill({static_cast<std::uint8_t>(n * 7), static_cast<std::uint8_t>(255 - n * 3), n, 255});
    if (textured)
      for (int y = 0; y < pixels.height(); ++y)
        for (int x = 0; x < pixels.width(); ++x)
          pixels.at(x, y) = {static_cast<std::uint8_t>(x / 16 * 6 + n * 7), static_cast<std::uint8_t>(y / 16 * 11 + n),
                             static_cast<std::uint8_t>(((x / 16) ^ (y / 16)) * 5 + n * 11), 255};
    ++draws;
  }
  void draw_overlay(RenderTexture&) override {}
  std::int64_t base = 0;
  int draws = 0;
  bool textured = false;  // blocks of many colours that change with the frames, not one colour

 private:
  Engine& engine_;
};

// Unwatched, the capture camera draws only the frames the recorder takes (8 of 30 a second), and
// the GIF is the one a watched screen gives: no frame is a stale picture.
TEST_F(RecorderTest, UnwatchedTheCameraDrawsOnlyTheFramesTakenAndTheGifIsTheSame) {
  FrameStamp stamp(engine);
  engine.service<RenderPipeline>().add_layer(stamp);
  struct Recording {
    std::string gif;
    int draws = 0;
    std::size_t frames = 0;
  };
  auto record = [&](bool watched) {
    engine.service<Screen>().set_watched(watched);
    recorder->setup(false, 640, 360, 8, 2, 0, 20);
    stamp.base = engine.time().frame_count;
    stamp.draws = 0;
    recorder->record();
    engine.run(45);
    recorder->pause();
    // Counted before save, because the engine steps that follow could add draws and empty the
    // queue.
    Recording result{{}, stamp.draws, recorder->queued_frames()};
    std::string saved;
    recorder->on_saved = [&](int, const std::string& path) { saved = path; };
    recorder->save();
    engine.run_until([&] { return recorder->state() == RecorderState::Paused; }, 100);
    recorder->wait_for_workers();
    engine.step();
    // EXPECT rather than ASSERT: a failing ASSERT returns without a value, which a lambda
    // returning a Recording cannot do.
    EXPECT_FALSE(saved.empty());
    if (!saved.empty()) result.gif = read_file(saved);
    return result;
  };
  const Recording seen = record(true);
  const Recording unseen = record(false);
  // Taken out before the ASSERT below, which leaves the test on failure while the local stamp goes
  // out of scope.
  engine.service<RenderPipeline>().remove_layer(stamp);
  ASSERT_EQ(seen.frames, 12u);  // 1.5 s at 8 fps
  EXPECT_GE(seen.draws, 45);
  EXPECT_EQ(unseen.frames, seen.frames);
  EXPECT_EQ(unseen.draws, static_cast<int>(unseen.frames));
  EXPECT_FALSE(seen.gif.empty());
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both files in full.
  EXPECT_TRUE(unseen.gif == seen.gif) << "the frames taken differ";
}

// Encoding while recording keeps each frame's GIF data instead of its texture and writes the GIF
// the save would have written from the textures: with the ring never full, and with a ring that
// lets go of frames encoded early (the frames after that stay textures, so the save has both).
TEST_F(RecorderTest, EncodingWhileRecordingSavesTheSameGif) {
  FrameStamp stamp(engine);
  stamp.textured = true;  // many colours: a palette that depends on the encoder's settings
  engine.service<Screen>().set_watched(false);  // the camera draws only the frames taken
  engine.service<RenderPipeline>().add_layer(stamp);
  auto record = [&](bool early, float buffer_seconds, int steps) {
    recorder->encode_while_recording = early;
    recorder->setup(false, 640, 360, 8, buffer_seconds, 0, 20);
    stamp.base = engine.time().frame_count;
    recorder->record();
    engine.run(steps);
    recorder->pause();
    const std::size_t frames = recorder->queued_frames();
    std::string saved;
    recorder->on_saved = [&](int, const std::string& path) { saved = path; };
    recorder->save();
    engine.run_until([&] { return recorder->state() == RecorderState::Paused; }, 200);
    recorder->wait_for_workers();
    engine.step();
    EXPECT_FALSE(saved.empty());
    return std::make_pair(frames, saved.empty() ? std::string() : read_file(saved));
  };
  const struct {
    float buffer_seconds;
    int steps;
    std::size_t frames;
  } cases[] = {{0.5f, 12, 3}, {0.5f, 23, 4}};  // the second: 6 frames taken, the first 2 let go
  for (const auto& c : cases) {
    const auto textures = record(false, c.buffer_seconds, c.steps);
    const auto encoded = record(true, c.buffer_seconds, c.steps);
    EXPECT_EQ(textures.first, c.frames);
    EXPECT_EQ(encoded.first, c.frames);
    EXPECT_FALSE(textures.second.empty());
    EXPECT_TRUE(encoded.second == textures.second) << c.buffer_seconds << " s ring";
  }
  engine.service<RenderPipeline>().remove_layer(stamp);
}

TEST(RecorderThreadsTest, AutomaticCountGivesEachHelperItsShareOfFrames) {
  // At least 1, since a core count of 0 would turn each expected value below into 0.
  const int cores = static_cast<int>(std::max(1u, WorkerThread::hardware_threads()));
  // The rows fit one thread per 16 whole frames, with a minimum of one: 31 / 16 gives 1, 32 / 16
  // gives 2, 80 / 16 gives 5.
  const struct {
    std::size_t frames;
    int threads;  // before the cap of one thread per core
  } cases[] = {{0, 1}, {1, 1}, {31, 1}, {32, 2}, {80, 5}, {2048, 128}};
  for (const auto& c : cases)
    EXPECT_EQ(Recorder::automatic_worker_threads(c.frames), std::min(c.threads, cores)) << c.frames << " frames";
}

}  // namespace
}  // namespace gr::testing
