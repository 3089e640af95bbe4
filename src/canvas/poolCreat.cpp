/*
 * Requests a pooled copy when the state is entered, publishes it at once and finishes a frame
 * later.
 */
#include "canvas/poolCreat.h"

#include "platform/engine/Engine.h"
#include "platform/services/ObjectPool.h"

namespace gr {

void poolCreat::reset() {
  spawned = ObjectRef{};
  item_template = ObjectRef{};
  position = Vec3{};
  rotation = Vec3{};
}

std::string poolCreat::check() const {
  if (!rotation.is_bound()) return "poolCreat needs rot bound to a vector3 variable (its value is not applied)";
  return {};
}

void poolCreat::on_enter() { start_routine(spawn()); }

Routine poolCreat::spawn() {
  const GameObject* source = engine().find(item_template.get().id);
  GameObject* copy = engine().service<ObjectPool>().spawn(source, position.get(), Vec3{}, nullptr);
  // Written even when there is no copy, so the output does not keep the object of an earlier
  // entry.
  spawned.set(copy ? copy->ref() : ObjectRef{});
  co_await next_frame();
  finish();
}

}  // namespace gr
