#pragma once
// The variables of the state board or of one graph, by name (names are unique in a set; the
// order of definition is kept for listings).
#include <string>
#include <string_view>
#include <vector>

#include "platform/graph/Variable.h"

namespace gr {

class VariableSet {
 public:
  // Defines a variable with the kind's default value. Throws std::invalid_argument when the set
  // already holds a variable of that name.
  VariablePtr define(std::string name, VariableKind kind, VariableKind element_kind = VariableKind::Variant);
  // The existing variable of that name when it has the same kind (its value is kept), otherwise a
  // new one; throws std::invalid_argument when the name is taken by another kind. `created` tells
  // which.
  VariablePtr define_or_keep(std::string name, VariableKind kind, VariableKind element_kind, bool& created);

  // The variable of that name, or nullptr.
  VariablePtr find(std::string_view name) const;
  const std::vector<VariablePtr>& all() const { return variables_; }
  bool empty() const { return variables_.empty(); }

 private:
  std::vector<VariablePtr> variables_;
};

}  // namespace gr
