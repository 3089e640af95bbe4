#pragma once
// Something the cameras draw: a layer above the renderer (the UI's canvases) registers itself with
// the RenderPipeline and is asked, for each camera render, to draw what that camera sees, and
// once a frame, after every camera, to draw the screen overlay.
//
// A layer must remove itself from the pipeline before it goes away.
#include "platform/render/Shader.h"

namespace gr {

class Camera;
class RenderTexture;

class RenderLayer {
 public:
  virtual ~RenderLayer() = default;
  // `target` is the camera's render target, already cleared. `replacement`, when set, is the
  // shader every drawn colour must go through instead of the graphic's own material.
  virtual void draw_camera(Camera& camera, RenderTexture& target, const ShaderPtr& replacement) = 0;
  // Draws over the screen's framebuffer after every camera has rendered.
  virtual void draw_overlay(RenderTexture& screen) = 0;
};

}  // namespace gr
