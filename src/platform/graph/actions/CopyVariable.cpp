/*
 * Copies one bound variable into another when the state is entered: check() compares the kinds
 * beforehand, and on_enter() writes and finishes.
 */
#include "platform/graph/actions/CopyVariable.h"

#include "platform/engine/Log.h"

namespace gr {

void CopyVariable::reset() {
  from = Value();
  to = Value();
}

std::string CopyVariable::check() const {
  if (!from.is_bound()) return "bind \"from\" to the variable to copy ({\"var\": \"name\"})";
  if (!to.is_bound()) return "bind \"to\" to the variable to write ({\"var\": \"name\"})";
  const Variable& a = *from.variable();
  const Variable& b = *to.variable();
  if (!Variable::copyable(a.kind(), a.element_kind(), b.kind(), b.element_kind()))
    return "the " + a.describe() + " cannot be copied into the " + b.describe();
  return {};
}

void CopyVariable::on_enter() {
  // A failed write is caught and logged here, so finish() below runs either way.
  try {
    to.set_value(from.value());
  } catch (const std::exception& e) {
    Log::error(describe() + ": " + e.what());
  }
  finish();
}

}  // namespace gr
