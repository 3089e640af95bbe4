#pragma once
// The render layer's engine services: the screen, the graphics device, the pool of temporary
// render textures and the render pipeline, plus the two systems that drive them (cameras render
// in phase 7; the pool ages its free textures after each frame).
//
// `install` is optional: every accessor installs the services with the defaults (a 1080 × 1920
// screen at 420 dpi) when they are missing, so a scene with a camera just works. Call `install`
// first to choose another screen.
#include "platform/render/GraphicsDevice.h"
#include "platform/render/RenderPipeline.h"
#include "platform/render/RenderTexturePool.h"
#include "platform/render/Screen.h"

namespace gr {

class Engine;

struct ScreenSettings {
  int width = Screen::kDefaultWidth;
  int height = Screen::kDefaultHeight;
  float dpi = Screen::kDefaultDpi;
};

class RenderServices {
 public:
  // Installs the services once; a later call only changes the screen to `screen`.
  static void install(Engine& engine, const ScreenSettings& screen = {});
  static bool installed(const Engine& engine);

  static Screen& screen(Engine& engine);
  static GraphicsDevice& device(Engine& engine);
  static RenderTexturePool& pool(Engine& engine);
  static RenderPipeline& pipeline(Engine& engine);
};

}  // namespace gr
