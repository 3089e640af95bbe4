#pragma once
// The root of a UI: every Graphic below a Canvas object is drawn by it, in child order (a child
// is drawn after, so in front of, its parent and its earlier siblings).
//
// Render modes:
//   ScreenSpaceOverlay  drawn over the screen after every camera; the canvas's rectangle is kept
//                       at the screen's size / `scaleFactor`, one canvas unit a pixel at scale 1,
//                       origin at the bottom-left corner of the screen.
//   ScreenSpaceCamera   the same, but drawn by `worldCamera` into its target (over what it drew).
//   WorldSpace          a rectangle placed in the world like any object; drawn by `worldCamera`
//                       when it lies in front of it (canvases without a camera are drawn by no
//                       camera). Pointer events are cast through `worldCamera` too.
// Overlay canvases are drawn, and hit by the pointer, in order of `sortingOrder`; world-space
// ones in order of `sortingOrder`, then farthest first. A canvas inside another one is drawn as
// part of the outer one, in its place.
#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/render/Camera.h"

namespace gr {

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public Component {
 public:
  Ref<Camera> world_camera;
  int sorting_order = 0;
  float scale_factor = 1;

  void awake() override;

  RenderMode render_mode() const { return render_mode_; }
  // Throws ValueError for a value outside the enum (scene data gives ints).
  void set_render_mode(RenderMode mode);

  // True for a canvas that no other canvas contains.
  bool is_root() const;
  // Fits an overlay (or screen-space-camera) canvas's rectangle to a target of that size.
  void fit_to(int width, int height);
 private:
  RenderMode render_mode_ = RenderMode::ScreenSpaceOverlay;
};

}  // namespace gr
