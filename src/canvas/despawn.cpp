#include "canvas/despawn.h"

#include "platform/engine/Engine.h"
#include "platform/services/ObjectPool.h"

namespace gr {

void despawn::reset() { item = ObjectRef{}; }

void despawn::on_enter() {
  GameObject* target = engine().find(item.get().id);
  if (!target || target->destroy_pending()) {
    target = &owner();
    item.set(target->ref());
  }
  // Finished first: handing back the graph's own object deactivates the graph.
  finish();
  engine().service<ObjectPool>().despawn(*target, 0);
}

}  // namespace gr
