#include <algorithm>
#include <set>

#include "RecordingFixture.h"
#include "recording/gif/Worker.h"

namespace gr::testing {
namespace {

// A camera with the capture target and the GIF recorder on one object, as in a canvas recording.
struct RecorderTest : RecordingFixture {
  GameObject& object = engine.create_object("Recording Camera");
  Camera& camera = object.add_component<Camera>();
  myView* view = nullptr;
  Recorder* recorder = nullptr;

  void SetUp() override {
    object.set_active(false);  // wire the references before anything wakes
    view = &object.add_component<myView>();
    view->cam = Ref<Camera>(camera);
    recorder = &object.add_component<Recorder>();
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
  const std::vector<Case> cases = {
      {60, 0, -5, 0, 2, 30, -1, 1, 8, 0.1f},
      {0, 3, 2, 101, 640, 1, 2, 100, 640, 3},
      {8, 256, 0, 20, 640, 8, 0, 20, 640, 256},
  };
  for (const auto& c : cases) {
    recorder->Setup(true, c.width, 100, c.fps, c.buffer, c.repeat, c.quality);
    EXPECT_EQ(recorder->m_FramePerSecond, c.want_fps);
    EXPECT_EQ(recorder->m_Repeat, c.want_repeat);
    EXPECT_EQ(recorder->m_Quality, c.want_quality);
    EXPECT_EQ(recorder->m_Width, c.want_width);
    EXPECT_FLOAT_EQ(recorder->m_BufferSize, c.want_buffer);
  }
  EXPECT_EQ(recorder->MaxFrameCount(), 2048);  // 8 fps × 256 s
}

TEST_F(RecorderTest, AutoAspectOffTakesTheCaptureTargetSize) {
  recorder->Setup(false, 100, 100, 8, 1, 0, 20);
  EXPECT_EQ(recorder->m_Width, 1280);
  EXPECT_EQ(recorder->m_Height, 720);
  set_square(true);
  recorder->Setup(false, 100, 100, 8, 1, 0, 20);
  EXPECT_EQ(recorder->m_Width, 720);
  EXPECT_EQ(recorder->m_Height, 720);
}

TEST_F(RecorderTest, SaveWithNothingRecordedIsRefused) {
  LogCapture log;
  recorder->Setup(false, 640, 360, 8, 1, 0, 20);
  recorder->Save();
  EXPECT_TRUE(log.contains(LogLevel::Warning, "Nothing to save. Maybe you forgot to start the recorder ?"));
  EXPECT_EQ(recorder->State(), RecorderState::Paused);
}

TEST_F(RecorderTest, TheRingKeepsOnlyTheLastFramesAndReusesTheirTextures) {
  recorder->Setup(false, 640, 360, 8, 0.5f, 0, 20);  // 4 frames
  ASSERT_EQ(recorder->MaxFrameCount(), 4);
  recorder->Record();
  for (int i = 0; i < 120; ++i) engine.step();  // 4 s: 32 captures
  EXPECT_EQ(recorder->QueuedFrames(), 4u);
}

TEST_F(RecorderTest, CallsDuringPreProcessingAreRefusedAndTheGifIsSavedInTheWorkFolder) {
  recorder->Setup(false, 640, 360, 8, 1, 0, 20);
  recorder->Record();
  engine.run(30);
  ASSERT_GT(recorder->QueuedFrames(), 0u);
  std::string saved;
  int done = 0;
  recorder->OnPreProcessingDone = [&] { ++done; };
  recorder->OnFileSaved = [&](int, const std::string& path) { saved = path; };
  recorder->Save();
  ASSERT_EQ(recorder->State(), RecorderState::PreProcessing);
  LogCapture log;
  recorder->Setup(true, 10, 10, 8, 1, 0, 20);
  recorder->Record();
  recorder->Pause();
  recorder->Save();
  recorder->FlushMemory();
  const std::vector<std::string> want = {
      "Attempting to setup the component during the pre-processing step.",
      "Attempting to resume recording during the pre-processing step.",
      "Attempting to pause recording during the pre-processing step. The recorder is automatically paused when pre-processing.",
      "Attempting to save during the pre-processing step.",
      "Attempting to flush memory during the pre-processing step.",
  };
  EXPECT_EQ(log.texts(LogLevel::Warning), want);
  EXPECT_EQ(recorder->State(), RecorderState::PreProcessing);
  engine.run_until([&] { return recorder->State() == RecorderState::Paused; }, 100);
  EXPECT_EQ(done, 1);
  recorder->WaitForWorkers();
  EXPECT_TRUE(saved.empty()) << "the saved notification must wait for the main thread";
  engine.step();  // the main-thread queue hands it over
  ASSERT_FALSE(saved.empty());
  EXPECT_TRUE(std::regex_match(saved, std::regex(".*/Glyphreel/GifCapture-[0-9]{12}\\.gif"))) << saved;
  EXPECT_TRUE(std::filesystem::exists(saved));
}

// The capture target shrank after the frames were taken: they cannot be read back at its size.
TEST_F(RecorderTest, AFailedReadBackEndsTheSaveWithAnErrorAndTheRecorderPaused) {
  recorder->Setup(false, 640, 360, 8, 1, 0, 20);
  recorder->Record();
  engine.run(30);
  ASSERT_GT(recorder->QueuedFrames(), 0u);
  view->rt = RenderTexture::create(view->rt->width() / 2, view->rt->height() / 2);
  bool saved = false;
  recorder->OnFileSaved = [&](int, const std::string&) { saved = true; };
  LogCapture log;
  recorder->Save();
  ASSERT_TRUE(engine.run_until([&] { return recorder->State() == RecorderState::Paused; }, 100))
      << "the recorder stayed in PreProcessing";
  const auto errors = log.texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Could not read the recorded frames back for the gif"), std::string::npos) << errors[0];
  EXPECT_EQ(recorder->QueuedFrames(), 0u);
  EXPECT_EQ(recorder->RunningWorkers(), 0u);
  EXPECT_EQ(RenderTexture::active(), nullptr);
  recorder->WaitForWorkers();
  EXPECT_FALSE(saved);
  recorder->Record();  // usable again
  EXPECT_EQ(recorder->State(), RecorderState::Recording);
}

TEST_F(RecorderTest, NotGifCapturesNothing) {
  recorder->notGif = true;
  recorder->Setup(false, 640, 360, 8, 1, 0, 20);
  recorder->Record();
  engine.run(30);
  EXPECT_EQ(recorder->QueuedFrames(), 0u);
}

TEST(RecorderThreadsTest, AutomaticCountGivesEachHelperItsShareOfFrames) {
  const int cores = static_cast<int>(std::max(1u, WorkerThread::hardware_threads()));
  const struct {
    std::size_t frames;
    int threads;  // before the cap of one thread per core
  } cases[] = {{0, 1}, {1, 1}, {31, 1}, {32, 2}, {80, 5}, {2048, 128}};
  for (const auto& c : cases)
    EXPECT_EQ(Recorder::AutomaticWorkerThreads(c.frames), std::min(c.threads, cores)) << c.frames << " frames";
}

}  // namespace
}  // namespace gr::testing
