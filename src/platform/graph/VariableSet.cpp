/*
 * Keeps variables in definition order and finds them by a linear search on the exact name. Both
 * ways of defining search first, which keeps names unique, and the caller receives a shared
 * pointer to the same variable the set holds.
 */
#include "platform/graph/VariableSet.h"

#include <stdexcept>

namespace gr {

VariablePtr VariableSet::define(std::string name, VariableKind kind, VariableKind element_kind) {
  if (auto existing = find(name))
    throw std::invalid_argument("\"" + name + "\" is already defined (as a " + existing->describe() + ")");
  auto v = std::make_shared<Variable>(std::move(name), kind, element_kind, true);
  variables_.push_back(v);
  return v;
}

VariablePtr VariableSet::define_or_keep(std::string name, VariableKind kind, VariableKind element_kind,
                                        bool& created) {
  created = false;
  if (auto existing = find(name)) {
    // Element kinds are compared for arrays only, because other variables always store Variant
    // there and a caller's differing element kind would otherwise look like a conflict.
    const bool same = existing->kind() == kind &&
                      (kind != VariableKind::Array || existing->element_kind() == element_kind);
    if (!same)
      throw std::invalid_argument("\"" + name + "\" is already defined as a " + existing->describe() +
                                  "; a name keeps one kind for the whole run");
    return existing;
  }
  created = true;
  return define(std::move(name), kind, element_kind);
}

VariablePtr VariableSet::find(std::string_view name) const {
  for (const auto& v : variables_)
    if (v->name() == name) return v;
  return nullptr;
}

}  // namespace gr
