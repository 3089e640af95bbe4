/*
 * Walks the target's components and sets the field "interactable" through the registry, so it
 * needs no knowledge of the concrete types.
 */
#include "platform/graph/actions/SetInteractable.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"

namespace gr {

void SetInteractable::reset() {
  target.use_owner();
  interactable = true;
}

void SetInteractable::on_enter() {
  GameObject* object = resolve(target);
  if (!object) {
    Log::warning(describe() + ": the target object is not set or is gone");
    finish();
    return;
  }
  const bool value = interactable.get();
  bool any = false;
  for (const auto& owned : object->components()) {
    if (owned->destroy_pending()) continue;
    const ComponentClass* cls = ComponentRegistry::instance().class_of(*owned);
    const auto* field = cls ? cls->find_field("interactable") : nullptr;
    // Components without a registered class, without the field or with a field of another kind are
    // passed over; the kind is tested because a bool is written next.
    if (!field || field->kind != ValueKind::Bool) continue;
    field->set(*owned, value);
    any = true;
  }
  if (!any) Log::warning(describe() + ": '" + object->path() + "' has no component with an \"interactable\" field");
  finish();
}

}  // namespace gr
