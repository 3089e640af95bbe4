/*
 * Resolves the object to move and its new parent, then hands both to set_parent, which does the
 * move.
 */
#include "platform/graph/actions/SetParent.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace gr {

void SetParent::reset() {
  target.use_owner();
  parent = ObjectRef{};
  keep_world_position = true;
}

void SetParent::on_enter() {
  GameObject* object = resolve(target);
  if (!object) {
    Log::warning(describe() + ": the target object is not set or is gone");
    finish();
    return;
  }
  GameObject* new_parent = engine().find(parent.get().id);
  // A parent already marked for destruction counts as none, so the object is not attached to it.
  if (new_parent && new_parent->destroy_pending()) new_parent = nullptr;
  object->set_parent(new_parent, keep_world_position.get());  // throws for a loop: logged, unfinished
  finish();
}

}  // namespace gr
