#pragma once
// The component of type T on an action's target object, for the actions that change one UI
// element (SetText, SetColor, ...): nullptr, with a warning naming the action and the object,
// when the target is unset or gone or has no such component.
#include <string>
#include <string_view>

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/graph/Action.h"

namespace gr {

template <class T>
T* target_component(const Action& action, const OwnerOrObject& target, std::string_view wanted) {
  GameObject* object = action.resolve(target);
  if (!object) {
    Log::warning(action.describe() + ": the target object is not set or is gone");
    return nullptr;
  }
  T* found = object->get_component<T>();
  if (!found) Log::warning(action.describe() + ": '" + object->path() + "' has no " + std::string(wanted));
  return found;
}

}  // namespace gr
