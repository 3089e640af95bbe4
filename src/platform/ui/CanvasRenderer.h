#pragma once
// Draws the canvases (the render layer of the UI, RenderLayer.h) and answers which graphic lies on
// top under a screen point, walking canvases and graphics in the same order for both, so what
// the pointer hits is what the user sees on top.
//
// Order: world-space canvases of a camera by `sortingOrder`, then farthest first, then that
// camera's screen-space-camera canvases; overlay canvases by `sortingOrder` over the screen after
// every camera. Inside a canvas, depth first in child order. Hits are tested topmost first:
// overlay canvases, then screen-space-camera canvases of screen cameras, then world-space ones.
// Only active, enabled graphics with `raycastTarget` are hit; the rectangle counts, not the
// pixels. A camera draws, and is hit through, only the objects on the layers it draws
// (Camera::cullingMask; into a capture texture, never the editor-only layer). Main thread only.
#include <functional>
#include <vector>

#include "platform/render/RenderLayer.h"
#include "platform/render/Shader.h"

namespace gr {

class Camera;
class Canvas;
class Engine;
class GameObject;
class Graphic;
class RenderTexture;

struct UiHit {
  Graphic* graphic = nullptr;
  Camera* camera = nullptr;  // the canvas's camera; null for overlay canvases
};

class CanvasRenderer : public RenderLayer {
 public:
  explicit CanvasRenderer(Engine& engine);
  ~CanvasRenderer() override;
  CanvasRenderer(const CanvasRenderer&) = delete;
  CanvasRenderer& operator=(const CanvasRenderer&) = delete;

  bool describe_camera(Camera& camera, const RenderTexture& target, DrawList& list) override;
  void draw_overlay(RenderTexture& screen) override;

  UiHit raycast(Vec2 screen);

  // The graphics of a canvas in draw order; with `layers`, only objects on those layers (bit n:
  // layer n), an object left out taking its subtree with it.
  static void for_each_graphic(GameObject& root, const std::function<void(Graphic&)>& fn, int layers = -1);

 private:
  std::vector<Canvas*> canvases(int mode, Camera* camera) const;
  Engine& engine_;
};

}  // namespace gr
