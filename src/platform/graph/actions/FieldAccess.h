#pragma once
// What GetField and SetField share: the registered field they name, checked at load time, and
// the component on the target object that has it, found when the state is entered.
#include <string>

#include "platform/engine/Reflection.h"
#include "platform/graph/Action.h"

namespace gr {

// The field `field` of the registered component type `component`, or nullptr.
const FieldInfo<Component>* registered_field(const std::string& component, const std::string& field);
// A refusal naming what is wrong with the pair, or empty.
std::string check_registered_field(const std::string& component, const std::string& field);
// The `component` on the action's target; nullptr with a warning naming the action and object.
Component* field_owner(const Action& action, const OwnerOrObject& target, const std::string& component);

}  // namespace gr
