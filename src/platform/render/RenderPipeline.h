#pragma once
// Runs the cameras: once a frame in engine phase 7 (the "render" system), and on demand
// (Camera::render, render_with_shader). See Camera.h for what one camera render does and what its
// hooks see. After every camera the layers draw the screen overlay.
//
// The screen is cleared to opaque black at the start of a frame unless a camera that clears with
// a colour draws to it (or it is still black from the last such clear: nothing wrote to it since).
// Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/render/Shader.h"

namespace gr {

class Camera;
class Engine;
class RenderLayer;
class RenderTexture;
class Screen;

class RenderPipeline {
 public:
  explicit RenderPipeline(Engine& engine);
  RenderPipeline(const RenderPipeline&) = delete;
  RenderPipeline& operator=(const RenderPipeline&) = delete;

  void add_layer(RenderLayer& layer);
  void remove_layer(RenderLayer& layer);

  void render_frame();
  void render_camera(Camera& camera, const ShaderPtr& replacement);

  // Camera renders since the pipeline was made (tests and the benchmark read it).
  std::int64_t camera_renders() const { return camera_renders_; }

 private:
  void clear_screen(Screen& screen);

  Engine& engine_;
  std::vector<RenderLayer*> layers_;
  // The framebuffer this last cleared to black and its version right after.
  std::weak_ptr<RenderTexture> cleared_screen_;
  std::uint64_t cleared_version_ = 0;
  std::int64_t camera_renders_ = 0;
};

}  // namespace gr
