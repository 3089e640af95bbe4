/*
 * Makes the object a rect element on waking, and finds the graphic's canvas starting from its own
 * object.
 */
#include "platform/ui/Graphic.h"

#include "platform/engine/GameObject.h"
#include "platform/ui/Canvas.h"

namespace gr {

void Graphic::awake() { transform().make_rect(); }

Canvas* Graphic::canvas() const {
  for (GameObject* o = &game_object(); o; o = o->parent())
    if (auto* c = o->get_component<Canvas>()) return c;
  return nullptr;
}

}  // namespace gr
