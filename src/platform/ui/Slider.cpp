/*
 * Turns pointer positions and numbers set from code into one clamped value, and mirrors it in the
 * anchors of the fill and the handle. A pointer position becomes a fraction of the track, passes
 * through set_normalized_value to set_value, and from there reaches the visuals first and the
 * listeners after them. The visuals are also recomputed in late_update, which picks up direct
 * changes to the public range and direction fields.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/GameObject.h"
#include "platform/render/EnumValue.h"
#include "platform/ui/UiGeometry.h"

namespace gr {

void Slider::awake() {
  transform().make_rect();
  value_ = clamp(value_);
}

void Slider::set_direction(SliderDirection d) {
  direction = checked_enum(d, 4, "0 (left to right), 1 (right to left), 2 (bottom to top) or 3 (top to bottom)");
  update_visuals();
}

float Slider::clamp(float v) const {
  // The bounds may be given in reverse, but std::clamp needs them in order.
  const float lo = std::min(min_value, max_value), hi = std::max(min_value, max_value);
  // NaN would pass through std::clamp and never equal value_, so it becomes the lower bound, as do
  // both infinities.
  if (!std::isfinite(v)) v = lo;
  v = std::clamp(v, lo, hi);
  if (whole_numbers) v = std::round(v);
  return v;
}

void Slider::set_value(float v) {
  v = clamp(v);
  if (v == value_) return;
  value_ = v;
  update_visuals();
  // Loops over a copy, so a listener can add or remove listeners while it runs.
  for (auto& listener : std::vector<std::function<void(float)>>(on_value_changed))
    if (listener) listener(value_);
}

float Slider::normalized_value() const {
  // Equal bounds would divide by zero. Reversed ones work: 10 to 0 with value 7.5 gives -2.5 / -10
  // = 0.25.
  if (max_value == min_value) return 0;
  return std::clamp((value_ - min_value) / (max_value - min_value), 0.0f, 1.0f);
}

void Slider::set_normalized_value(float n) { set_value(min_value + (max_value - min_value) * n); }

void Slider::update_visuals() {
  const float n = normalized_value();
  const bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  const bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
  auto axis = [&](Vec2& v) -> float& { return horizontal ? v.x : v.y; };
  if (GameObject* fill = fill_rect.get()) {
    RectLayout& r = fill->transform().rect();
    // Reversed, the fill grows from the far end: n = 0.25 spans 0.75 to 1.
    axis(r.anchor_min) = reversed ? 1 - n : 0;
    axis(r.anchor_max) = reversed ? 1 : n;
  }
  if (GameObject* handle = handle_rect.get()) {
    RectLayout& r = handle->transform().rect();
    axis(r.anchor_min) = axis(r.anchor_max) = reversed ? 1 - n : n;
  }
}

void Slider::follow_pointer(const PointerEventData& event) {
  if (!interactable) return;
  // The track is the fill's parent when there is a fill, else the slider itself.
  const Transform* track = &transform();
  if (GameObject* fill = fill_rect.get(); fill && fill->parent()) track = &fill->parent()->transform();
  const auto local = screen_point_to_local_in_rect(*track, event.position, event.press_event_camera);
  if (!local) return;
  const Transform::Rect r = track->local_rect();
  const bool horizontal = direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft;
  const float span = horizontal ? r.width : r.height;
  if (span <= 0) return;
  float n = horizontal ? (local->x - r.x) / span : (local->y - r.y) / span;
  n = std::clamp(n, 0.0f, 1.0f);
  if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) n = 1 - n;
  set_normalized_value(n);
}

}  // namespace gr
