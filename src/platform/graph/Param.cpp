/*
 * Decides which Variable a parameter reads and writes: a shared one after bind(), a private one
 * otherwise.
 */
#include "platform/graph/Param.h"

namespace gr {

ParamBase::ParamBase(VariableKind kind, VariableKind element_kind)
    : kind_(kind),
      element_kind_(element_kind),
      variable_(std::make_shared<Variable>("(constant)", kind, element_kind, false)) {}

void ParamBase::bind(VariablePtr variable) {
  if (!variable) return;
  variable_ = std::move(variable);
  bound_ = true;
}

void ParamBase::set_constant(const Value& value) {
  // Built anew, because setting the current variable would change a bound one for its other users;
  // if the conversion throws, the parameter keeps its old state.
  auto v = std::make_shared<Variable>("(constant)", kind_, element_kind_, false);
  v->set(value);
  variable_ = std::move(v);
  bound_ = false;
}

}  // namespace gr
