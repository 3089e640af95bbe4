// Frames per second of the software renderer on one core: the 1280 × 720 demo composition
// (scenes/demo-composition.json: 6 text items in two fonts, 3 pictures, rotated and scaled, one
// semi-transparent, a looping animation) rendered by a camera through its world-space canvas.
//
//   bench_render [SCENE] [--frames N] [--warmup N]
//   bench_render --primitives [NAME]       only the quads whose name contains NAME
//
// Each measured frame is a whole engine step (animators, camera render, hooks). It prints the
// median of 5 runs of N frames. `--primitives` instead times single quads of the composition's
// kinds with the rasterizer's fast path and with its reference path, in nanoseconds a pixel.
// Run it through scripts/bench-render (Release build, pinned to one core).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/Rasterizer.h"
#include "platform/render/RenderServices.h"
#include "platform/render/Texture2D.h"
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

// Covered pixels of a quad (counted with the reference path on a blank target).
long covered(const gr::QuadDraw& q, int w, int h) {
  gr::Bitmap b(w, h, {0, 0, 0, 0});
  gr::QuadDraw solid = q;
  solid.image = nullptr;
  solid.coverage = nullptr;
  solid.tint = {1, 1, 1, 1};
  solid.material = nullptr;
  gr::Rasterizer::draw_reference(b, solid);
  long n = 0;
  for (const auto& p : b.pixels()) n += p.a != 0;
  return n;
}

int primitives(const std::string& only) {
  using namespace gr;
  const std::string pictures = std::string(GLYPHREEL_SOURCE_DIR) + "/assets/pictures/";
  auto tiles = Texture2D::load_file(pictures + "tiles.png").value();
  auto flower = Texture2D::load_file(pictures + "flower.png").value();
  AlphaBitmap glyph(64, 80);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 64; ++x) glyph.at(x, y) = static_cast<std::uint8_t>((x * 7 + y * 3) % 256);
  auto turn = [](float deg, float scale, float x, float y) {
    const float c = std::cos(deg * kDegToRad) * scale, s = std::sin(deg * kDegToRad) * scale;
    return Affine2::translation(x, y) * Affine2{c, s, -s, c, 0, 0};
  };
  struct Case {
    const char* name;
    QuadDraw q;
  };
  std::vector<Case> cases;
  QuadDraw q;
  q.rect = {-280, -196, 560, 392};
  q.to_target = turn(-6, 1.25f, 400, 320);
  q.image = &tiles->premultiplied();
  q.image_premultiplied = true;
  cases.push_back({"opaque picture, rotated and scaled", q});
  q.rect = {-100, -70, 200, 140};
  q.to_target = Affine2::translation(400, 320);
  cases.push_back({"opaque picture, 1:1", q});
  q.rect = {-80, -80, 160, 160};
  q.to_target = turn(20, 1.6f, 900, 300);
  q.image = &flower->premultiplied();
  cases.push_back({"transparent picture, rotated and scaled", q});
  QuadDraw solid;
  solid.rect = {0, 0, 1400, 120};
  solid.to_target = turn(3, 1, -60, 500);
  solid.tint = {0.23f, 0.48f, 0.84f, 0.63f};
  cases.push_back({"semi-transparent rectangle, rotated", solid});
  QuadDraw text;
  text.rect = {0, 0, 64, 80};
  text.coverage = &glyph;
  text.tint = {1, 1, 1, 1};
  text.to_target = Affine2::translation(600, 200);
  cases.push_back({"glyph coverage, 1:1", text});
  text.to_target = turn(3, 1, 600, 200);
  cases.push_back({"glyph coverage, rotated", text});

  std::printf("%-42s %10s %12s %8s\n", "quad", "fast ns/px", "reference", "ratio");
  for (const Case& c : cases) {
    if (!only.empty() && std::string(c.name).find(only) == std::string::npos) continue;
    Bitmap target(1280, 720, {16, 20, 38, 255});
    const long px = covered(c.q, 1280, 720);
    auto time = [&](void (*draw)(Bitmap&, const QuadDraw&), int reps) {
      const auto t0 = std::chrono::steady_clock::now();
      for (int i = 0; i < reps; ++i) draw(target, c.q);
      return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / reps / px;
    };
    const int reps = only.empty() ? 200 : 5000;
    const double fast = time(&Rasterizer::draw, reps), ref = time(&Rasterizer::draw_reference, 10);
    std::printf("%-42s %10.2f %12.2f %7.1fx\n", c.name, fast, ref, ref / fast);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string scene = std::string(GLYPHREEL_SOURCE_DIR) + "/scenes/demo-composition.json";
  int frames = 600, warmup = 60;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--frames" && i + 1 < argc) frames = std::atoi(argv[++i]);
    else if (a == "--warmup" && i + 1 < argc) warmup = std::atoi(argv[++i]);
    else if (a == "--primitives") return primitives(i + 1 < argc ? argv[i + 1] : "");
    else if (!a.empty() && a[0] != '-') scene = a;
    else {
      std::fprintf(stderr, "usage: bench_render [SCENE] [--frames N] [--warmup N] | --primitives [NAME]\n");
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
  // Every frame drawn: a frame that would draw what it drew before is otherwise kept, and this
  // measures drawing.
  engine.service<gr::RenderPipeline>().set_pass_reuse(gr::PassReuse::Off);
  if (const gr::Result<int> loaded = gr::SceneLoader::load_file(engine, scene); !loaded) {
    std::fprintf(stderr, "bench_render: %s\n", loaded.error().c_str());
    return 1;
  }
  const gr::Screen& screen = engine.service<gr::Screen>();
  engine.run(warmup);  // glyphs into their atlases, pictures decoded, pool warm

  std::vector<double> fps;
  for (int run = 0; run < 5; ++run) fps.push_back(frames / run_frames(engine, frames));
  std::sort(fps.begin(), fps.end());
  const gr::RenderPipeline& pipeline = engine.service<gr::RenderPipeline>();
  if (pipeline.renders_reused() != 0) {
    std::fprintf(stderr, "bench_render: %lld camera renders were not drawn\n",
                 static_cast<long long>(pipeline.renders_reused()));
    return 1;
  }
  std::printf("scene %s, screen %dx%d, %d frames a run, 5 runs\n", scene.c_str(), screen.width(), screen.height(), frames);
  std::printf("frames per second: median %.1f (min %.1f, max %.1f); %.3f ms a frame (goal: 600 fps or more)\n",
              fps[2], fps.front(), fps.back(), 1000.0 / fps[2]);
  return 0;
}
