#pragma once
// The render layer's engine services: the screen, the graphics device, the pool of temporary
// render textures and the render pipeline, plus the two systems that drive them (cameras render
// in phase 7; the pool ages its free textures after each frame).
//
// The Session (or a test) installs them before a scene needs them; components reach them with
// `service<Screen>()`, `service<RenderTexturePool>()` and so on. The default screen is 1080 × 1920
// at 420 dpi; a scene's "screen" section changes it.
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
};

}  // namespace gr
