// Video files through the video player (VideoPlayer on its decoding worker, VideoReader, FFmpeg):
// a file that cannot be played leaves the player unprepared with a reason naming the file, and
// damaged data met while playing ends playback soon after (once the pictures decoded before it are
// shown), never a player that plays for ever. Each input is bounded in wall time; the engine
// steps a quarter of a second a frame, so a picture's longest time on screen (10 s) is 40 frames.
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "FuzzInput.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render/RenderTexture.h"
#include "platform/video/VideoPlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Clock = std::chrono::steady_clock;
  gr::fuzz::quiet_log();
  const auto file = gr::fuzz::Scratch::write("fuzzed-video", gr::fuzz::as_text(data, size));
  gr::Engine engine(std::make_unique<gr::FixedStepClock>(0.25));
  auto& player = engine.create_object("Video").add_component<gr::VideoPlayer>();
  player.target_texture = gr::RenderTexture::create(32, 18);
  player.url = file.string();
  player.prepare();

  const auto prepare_by = Clock::now() + std::chrono::seconds(3);
  while (!player.isPrepared() && player.error().empty() && Clock::now() < prepare_by) {
    engine.step();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  if (!player.error().empty()) gr::fuzz::expect_names(player.error(), file.string());
  if (!player.isPrepared()) return 0;

  player.play();
  // Pictures decoded ahead of the failure still show, each for at most 10 s.
  constexpr int kFramesAfterFailure = 400;
  const auto play_by = Clock::now() + std::chrono::seconds(4);
  int failed_at = -1;
  long played = 0;
  for (int frame = 0; player.isPlaying() && Clock::now() < play_by; ++frame) {
    engine.step();
    ++played;
    if (failed_at < 0 && !player.error().empty()) failed_at = frame;
    if (failed_at >= 0 && frame - failed_at > kFramesAfterFailure)
      gr::fuzz::finding("the player still plays " + std::to_string(kFramesAfterFailure) +
                        " frames after its decoder failed: " + player.error());
  }
  // No picture stays on longer than 10 s (40 frames), whatever the time stamps say.
  if (played > 41 * (player.frames_shown() + 1) + kFramesAfterFailure)
    gr::fuzz::finding("the player played " + std::to_string(played) + " frames for " +
                      std::to_string(player.frames_shown()) + " pictures");
  if (!player.error().empty()) gr::fuzz::expect_names(player.error(), file.string());
  return 0;
}
