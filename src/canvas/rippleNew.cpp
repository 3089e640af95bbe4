/*
 * Places the ripple relative to the screen's centre at the point where the press began, then
 * notifies its graph and activates a second object.
 */
#include "canvas/rippleNew.h"

#include <stdexcept>

#include "canvas/GraphEvents.h"
#include "platform/engine/Engine.h"
#include "platform/render/Screen.h"

namespace gr {

void rippleNew::on_pointer_click(PointerEventData& event) {
  press_position = event.press_position;
  GameObject* ripple_object = ripple.get();
  if (!ripple_object) throw std::runtime_error("rippleObj is not set: there is no ripple to place");
  const Screen& screen = engine().service<Screen>();
  const float own_y = transform().is_rect() ? transform().rect().anchored_position.y : 0.0f;
  // On a 1081 by 1920 screen with own_y 100 the centre is (540, 1060), so a press at (640, 1160)
  // places the ripple at (100, 100).
  const Vec2 centre{static_cast<float>(screen.width() / 2), static_cast<float>(screen.height() / 2) + own_y};
  ripple_object->transform().rect().anchored_position = press_position - centre;
  send_to_graph_on(*ripple_object, "y", "rippleObj");
  if (GameObject* o = switch_on.get()) o->set_active(true);
}

}  // namespace gr
