#pragma once
// Something the cameras draw: a layer above the renderer (the UI's canvases) registers itself with
// the RenderPipeline and is asked, for each camera render, what it draws for that camera, and
// once a frame, after every camera, to draw the screen overlay.
//
// A layer that can say what it draws before drawing it (describe_camera: quads into a DrawList)
// lets the pipeline keep a target's pixels when a render would draw them again unchanged; a layer
// that draws its own way (draw_camera) is always drawn, and so is every render it takes part in.
//
// A layer must remove itself from the pipeline before it goes away.
#include "platform/render/Shader.h"

namespace gr {

class Camera;
class DrawList;
class RenderTexture;

class RenderLayer {
 public:
  virtual ~RenderLayer() = default;
  // Adds what this layer draws for `camera` into `target` to `list`, in drawing order, and returns
  // true; the pipeline draws it (after the camera's clear). It must not write to `target`. The
  // default says it cannot, and the pipeline calls draw_camera instead.
  virtual bool describe_camera(Camera& camera, const RenderTexture& target, DrawList& list) {
    (void)camera, (void)target, (void)list;
    return false;
  }
  // Draws straight into `target`, the camera's render target, already cleared. `replacement`, when
  // set, is the shader every drawn colour must go through instead of the graphic's own material.
  // Only called when describe_camera returned false.
  virtual void draw_camera(Camera& camera, RenderTexture& target, const ShaderPtr& replacement) {
    (void)camera, (void)target, (void)replacement;
  }
  // Draws over the screen's framebuffer after every camera has rendered.
  virtual void draw_overlay(RenderTexture& screen) = 0;
};

}  // namespace gr
