/*
 * Writes a component's field by its registered name through the component registry. check() tests
 * the names, and a write that throws is logged so that finish() is still reached.
 */
#include "platform/graph/actions/SetField.h"

#include "platform/engine/Log.h"
#include "platform/graph/actions/FieldAccess.h"

namespace gr {

void SetField::reset() {
  target.use_owner();
  component.clear();
  field.clear();
  value = Value();
}

std::string SetField::check() const { return check_registered_field(component, field); }

ConstantKind SetField::constant_kind(std::string_view param, std::size_t) const {
  // Only "value" has a kind that depends on other parameters: component and field must be filled
  // in before it is asked for.
  if (param != "value") return {};
  const FieldInfo<Component>* info = registered_field(component, field);
  if (!info) return {};
  return {variable_kind_of(info->kind), variable_kind_of(info->element_kind)};
}

void SetField::on_enter() {
  if (Component* owner = field_owner(*this, target, component)) {
    try {
      ComponentRegistry::instance().require(component).set(*owner, field, value.value());
    } catch (const std::exception& e) {
      Log::error(describe() + ": " + e.what());
    }
  }
  finish();
}

}  // namespace gr
