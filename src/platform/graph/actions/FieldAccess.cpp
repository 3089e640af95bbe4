/*
 * Holds the lookups for actions that name a component field. The first two functions ask only the
 * registry and need no object, so they work at load time; field_owner() needs the live target and
 * runs when the action does.
 */
#include "platform/graph/actions/FieldAccess.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace gr {

// An unknown type and an unknown field both give nullptr. GetField dereferences the result
// directly, relying on check_registered_field() having accepted the pair.
const FieldInfo<Component>* registered_field(const std::string& component, const std::string& field) {
  const ComponentClass* cls = ComponentRegistry::instance().find(component);
  return cls ? cls->find_field(field) : nullptr;
}

std::string check_registered_field(const std::string& component, const std::string& field) {
  if (component.empty()) return "name the component type in \"component\"";
  const ComponentClass* cls = ComponentRegistry::instance().find(component);
  if (!cls) return "unknown component type '" + component + "'";
  // require_field is called for the message of its exception; only ReflectionError becomes a
  // refusal, and other exceptions pass through to the caller.
  try {
    cls->require_field(field);
  } catch (const ReflectionError& e) {
    return e.what();
  }
  return {};
}

// Both ways of failing log their own warning, so a caller only has to skip its work on nullptr.
Component* field_owner(const Action& action, const OwnerOrObject& target, const std::string& component) {
  GameObject* object = action.resolve(target);
  if (!object) {
    Log::warning(action.describe() + ": the target object is not set or is gone");
    return nullptr;
  }
  Component* found = object->get_component(component);
  if (!found) Log::warning(action.describe() + ": '" + object->path() + "' has no " + component + " component");
  return found;
}

}  // namespace gr
