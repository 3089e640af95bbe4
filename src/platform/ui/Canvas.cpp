/*
 * Gives a canvas its rectangle and, for an outermost one, sizes and scales it to cover a target.
 */
#include "platform/ui/Canvas.h"

#include "platform/engine/GameObject.h"
#include "platform/render/EnumValue.h"

namespace gr {

void Canvas::awake() {
  transform().make_rect();
}

void Canvas::set_render_mode(RenderMode mode) {
  render_mode_ = checked_enum(mode, 3, "0 (screen-space overlay), 1 (screen-space camera) or 2 (world space)");
}

bool Canvas::is_root() const {
  for (GameObject* p = game_object().parent(); p; p = p->parent())
    if (p->get_component<Canvas>()) return false;
  return true;
}

void Canvas::fit_to(int width, int height) {
  if (!is_root()) return;  // nested canvases keep the layout their parents give them
  const float s = scale_factor > 0 ? scale_factor : 1;
  Transform& t = transform();
  RectLayout& r = t.rect();
  r.anchor_min = r.anchor_max = {0.5f, 0.5f};
  r.pivot = {0.5f, 0.5f};
  // For 1920x1080 at scale 2 the size is 960x540 units; scaled by 2 and centred at (960, 540), it
  // covers the target with its lower-left corner at the origin.
  r.size_delta = {static_cast<float>(width) / s, static_cast<float>(height) / s};
  r.anchored_position = {static_cast<float>(width) / 2, static_cast<float>(height) / 2};
  t.set_local_euler({0, 0, 0});
  t.set_local_scale({s, s, 1});
}

}  // namespace gr
