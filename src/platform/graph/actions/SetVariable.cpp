/*
 * Writes a constant or another variable's value into the bound variable on entry, while check()
 * tests beforehand whether the two fit.
 */
#include "platform/graph/actions/SetVariable.h"

#include "platform/engine/Log.h"

namespace gr {

void SetVariable::reset() {
  variable = Value();
  value = Value();
}

ConstantKind SetVariable::constant_kind(std::string_view param, std::size_t) const {
  // Only "value" takes its kind from the target, and only once "variable" is bound; otherwise the
  // default kind is returned.
  if (param == "value" && variable.is_bound()) return {variable.variable()->kind(), variable.variable()->element_kind()};
  return {};
}

std::string SetVariable::check() const {
  if (!variable.is_bound()) return "bind \"variable\" to the variable to set ({\"var\": \"name\"})";
  const Variable& to = *variable.variable();
  if (value.is_bound()) {
    const Variable& from = *value.variable();
    if (!Variable::copyable(from.kind(), from.element_kind(), to.kind(), to.element_kind()))
      return "the " + from.describe() + " cannot be copied into the " + to.describe();
    return {};
  }
  // A constant is converted on trial and the result dropped; a ValueError becomes the message.
  try {
    Variable::convert(to.kind(), to.element_kind(), value.value());
  } catch (const ValueError& e) {
    return "the " + to.describe() + " cannot hold " + value.value().to_string() + ": " + e.what();
  }
  return {};
}

void SetVariable::on_enter() {
  try {
    variable.set_value(value.value());
  } catch (const std::exception& e) {
    Log::error(describe() + ": " + e.what());
  }
  finish();
}

}  // namespace gr
