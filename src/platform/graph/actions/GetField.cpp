/*
 * Copies a registered component field into a variable. check() settles the names and the binding
 * at load time, so on_enter() only has to find the component on the target, read the field and
 * store it.
 */
#include "platform/graph/actions/GetField.h"

#include "platform/engine/Log.h"
#include "platform/graph/actions/FieldAccess.h"

namespace gr {

void GetField::reset() {
  target.use_owner();
  component.clear();
  field.clear();
  store_result = Value();
}

std::string GetField::check() const {
  if (std::string refusal = check_registered_field(component, field); !refusal.empty()) return refusal;
  if (!store_result.is_bound()) return "bind \"storeResult\" to the variable that receives " + component + "." + field;
  return {};
}

void GetField::on_enter() {
  if (Component* owner = field_owner(*this, target, component)) {
    // Covers both reading the field and storing it, as the variable may refuse a value of another
    // kind.
    try {
      store_result.set_value(registered_field(component, field)->get(*owner));
    } catch (const std::exception& e) {
      Log::error(describe() + ": " + component + "." + field + " not stored: " + e.what());
    }
  }
  // Reached on every path, unlike in CallOperation, where a failure leaves the action unfinished.
  finish();
}

}  // namespace gr
