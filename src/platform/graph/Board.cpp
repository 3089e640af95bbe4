/*
 * Answers board lookups by name and kind, and turns a failed one into a warning plus a usable
 * variable, so callers get a variable either way.
 */
#include "platform/graph/Board.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace gr {

// A wanted array of variant accepts an array of int; a wanted array of string refuses it, because
// the element kinds differ.
bool variable_matches(const Variable& v, VariableKind kind, VariableKind element_kind) {
  if (kind == VariableKind::Variant) return true;
  if (v.kind() != kind) return false;
  return kind != VariableKind::Array || element_kind == VariableKind::Variant || v.element_kind() == element_kind;
}

std::string lookup_label(VariableKind kind, VariableKind element_kind) {
  if (kind == VariableKind::Array && element_kind == VariableKind::Variant) return std::string(variable_kind_name(kind));
  return variable_kind_label(kind, element_kind);
}

VariablePtr fresh_variable(std::string_view name, VariableKind kind, VariableKind element_kind,
                           const std::string& missing) {
  // Made outside any set, so a later lookup of the same name misses again and logs again.
  auto v = std::make_shared<Variable>(std::string(name), kind, element_kind, false);
  Log::warning(missing + "; using a fresh " + v->describe() + " that no graph sees");
  return v;
}

VariablePtr Board::get(std::string_view name, VariableKind kind, VariableKind element_kind) const {
  VariablePtr v = variables_.find(name);
  if (v && variable_matches(*v, kind, element_kind)) return v;
  const std::string wanted = lookup_label(kind, element_kind);
  // The name exists with another kind: the message gives both kinds, to tell this case from a
  // missing name.
  if (v)
    return fresh_variable(name, kind, element_kind,
                          "board variable \"" + std::string(name) + "\" is a " + v->describe() +
                              ", not a " + wanted);
  return fresh_variable(name, kind, element_kind,
                        "the board has no variable \"" + std::string(name) + "\" (" + wanted + ")");
}

}  // namespace gr
