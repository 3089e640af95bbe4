// The full-screen movie player in the desktop window (SDL's dummy video driver: no display).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/RenderServices.h"
#include "platform/video/FullScreenMovie.h"
#include "platform/window/DesktopWindow.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

// The engine owns the movie service and `movie` merely points to it. Each test opens its window as
// a local, so the window is gone before the engine is destroyed.
struct WindowMovie : ::testing::Test {
  WindowMovie() {
    RenderServices::install(engine, {360, 640});
    movie = &engine.install_service(std::make_unique<FullScreenMovie>());
  }
  testing::TempFolder folder;
  Engine engine;
  FullScreenMovie* movie = nullptr;
};

TEST_F(WindowMovie, AShortClipPlaysInTheWindowToItsEndAndReturns) {
  const std::string clip = (folder / "clip.mp4").string();
  // 0.3 s at 30 frames a second is 9 frames. The command goes through the shell and needs the
  // ffmpeg program; the quotes keep a folder name with spaces in one piece.
  const std::string make = "ffmpeg -loglevel error -y -f lavfi -i color=c=red:s=64x36:d=0.3:r=30 -pix_fmt yuv420p '" + clip + "'";
  ASSERT_EQ(std::system(make.c_str()), 0);
  auto window = DesktopWindow::open(engine, {.dummy_display = true}).value();
  const auto started = std::chrono::steady_clock::now();
  // Returns once the clip is over, so the time around the call is the playing time.
  movie->play({clip, Color{0, 0, 0, 1}, MovieControls::Full, MovieScaling::AspectFit});
  const auto took = std::chrono::steady_clock::now() - started;
  EXPECT_GT(window->movie_frames_shown(), 0);
  // Slightly under the clip's 300 ms to allow for timing slack, yet long enough to show that
  // frames are paced and not shown as fast as they decode.
  EXPECT_GE(took, std::chrono::milliseconds(250));
  EXPECT_LT(took, std::chrono::seconds(5));
  EXPECT_EQ(movie->journal().size(), 1u);
}

TEST_F(WindowMovie, AFileThatCannotBePlayedIsLoggedAndShowsNothing) {
  auto window = DesktopWindow::open(engine, {.dummy_display = true}).value();
  LogCapture log;
  movie->play({(folder / "missing.mp4").string(), Color{0, 0, 0, 1}, MovieControls::Full, MovieScaling::AspectFit});
  EXPECT_EQ(window->movie_frames_shown(), 0);
  EXPECT_TRUE(log.contains(LogLevel::Error, "the movie player cannot play"));
}

TEST_F(WindowMovie, WithoutAWindowPlayingOnlyJournals) {
  {
    // The inner scope destroys the window at once, which must also take its presenter away from
    // the movie service.
    auto window = DesktopWindow::open(engine, {.dummy_display = true}).value();
  }
  EXPECT_FALSE(movie->has_presenter());
  movie->play({"/nothing.mp4", Color{0, 0, 0, 1}, MovieControls::Full, MovieScaling::AspectFit});
  EXPECT_EQ(movie->journal().size(), 1u);
}

}  // namespace
}  // namespace gr
