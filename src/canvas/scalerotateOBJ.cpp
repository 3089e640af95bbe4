/*
 * Turns drags on a handle into scaling or rotation of a target, with the item's time freeze
 * switched on at the press and off at the release. Rotation steps build on the angle stored at the
 * press; scale steps change the current scale.
 */
#include "canvas/scalerotateOBJ.h"

#include <charconv>
#include <stdexcept>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace gr {
namespace {

// The shortest text that reads back as the same float ("3", "2.5", "-0.1").
std::string number_text(float v) {
  // to_chars writes no terminating zero, so the string is built from the returned end.
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, end);
}

}  // namespace

GameObject& scalerotateOBJ::require_target() const {
  GameObject* o = target.get();
  if (!o) throw std::runtime_error("targetScaler is not set: there is nothing to scale or rotate");
  return *o;
}

void scalerotateOBJ::on_pointer_down(PointerEventData& event) {
  item->start_click();
  if (scales) {
    press_value_ = {event.position.x, event.position.y, 0};
  } else {
    press_value_ = require_target().transform().world_euler();
    gesture_turn_ = {};
  }
}

void scalerotateOBJ::on_pointer_up(PointerEventData&) { item->stop_click(); }

void scalerotateOBJ::on_drag(PointerEventData& event) {
  const float dx = event.delta.x, dy = event.delta.y;
  Log::info(number_text(dx + dy));
  Transform& t = require_target().transform();
  if (scales) {
    // A step of dx 30 and dy 10 gives 40 / 200 = 0.2: a scale of (1, 1.5) becomes (1.2, 1.7).
    const float s = (dx + dy) / kPixelsPerScaleUnit;
    const Vec3 scale = t.local_scale();
    t.set_local_scale({scale.x + s, scale.y + s, scale.z});
  } else {
    // The turn is summed apart from the transform: from 30 degrees at the press, steps of dy 50
    // and 20 give 35, then 37.
    gesture_turn_.z += dy / kPixelsPerDegree;
    t.set_world_euler({0, 0, press_value_.z + gesture_turn_.z});
  }
}

}  // namespace gr
