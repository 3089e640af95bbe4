// Frames per second of the software renderer on one core: the 1280 × 720 demo composition
// (scenes/demo-composition.json: 6 text items in two fonts, 3 pictures, rotated and scaled, one
// semi-transparent, a looping animation) rendered by a camera through its world-space canvas.
//
//   bench_render [SCENE] [--frames N] [--warmup N]
//
// Each measured frame is a whole engine step (animators, camera render, hooks). It prints the
// median of 5 runs of N frames. Run it through scripts/bench-render (Release build, pinned to one
// core).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/RenderServices.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/UiRegistration.h"
#include "platform/ui/UiServices.h"

namespace {

double run_frames(gr::Engine& engine, int frames) {
  const auto t0 = std::chrono::steady_clock::now();
  engine.run(frames);
  const auto t1 = std::chrono::steady_clock::now();
  return std::chrono::duration<double>(t1 - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  std::string scene = std::string(GLYPHREEL_SOURCE_DIR) + "/scenes/demo-composition.json";
  int frames = 600, warmup = 60;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--frames" && i + 1 < argc) frames = std::atoi(argv[++i]);
    else if (a == "--warmup" && i + 1 < argc) warmup = std::atoi(argv[++i]);
    else if (!a.empty() && a[0] != '-') scene = a;
    else {
      std::fprintf(stderr, "usage: bench_render [SCENE] [--frames N] [--warmup N]\n");
      return 2;
    }
  }
  if (frames < 1) frames = 1;
  gr::Log::set_console_level(gr::LogLevel::Warning);
  gr::register_ui_types();
  gr::register_anim_types();
  gr::Engine engine;
  gr::RenderServices::install(engine, {1280, 720, 160});
  gr::UiServices::install(engine);
  gr::install_animation_system(engine);
  try {
    gr::SceneLoader::load_file(engine, scene);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_render: %s\n", e.what());
    return 1;
  }
  const gr::Screen& screen = gr::RenderServices::screen(engine);
  engine.run(warmup);  // glyphs into their atlases, pictures decoded, pool warm

  std::vector<double> fps;
  for (int run = 0; run < 5; ++run) fps.push_back(frames / run_frames(engine, frames));
  std::sort(fps.begin(), fps.end());
  std::printf("scene %s, screen %dx%d, %d frames a run, 5 runs\n", scene.c_str(), screen.width(), screen.height(), frames);
  std::printf("frames per second: median %.1f (min %.1f, max %.1f); %.3f ms a frame (goal: 300 fps or more)\n",
              fps[2], fps.front(), fps.back(), 1000.0 / fps[2]);
  return 0;
}
