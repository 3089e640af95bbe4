/*
 * Moves an object behind its siblings in child order, one frame after the state is entered.
 */
#include "canvas/SetSort.h"

#include "platform/engine/Engine.h"

namespace gr {

void SetSort::reset() {
  owner_object.use_owner();
  target = ObjectRef{};
}

void SetSort::on_enter() { start_routine(bring_to_front()); }

Routine SetSort::bring_to_front() {
  owner_object.use_owner();
  GameObject* chosen = engine().find(target.get().id);
  if (!chosen || chosen->destroy_pending()) chosen = &owner();
  // An empty handle stands for a target without a rectangle, so the wait and the finish still run.
  const ObjectHandle front = chosen->transform().is_rect() ? ObjectHandle(chosen) : ObjectHandle();
  co_await next_frame();
  if (GameObject* o = front.get()) o->set_as_last_sibling();
  finish();
}

}  // namespace gr
