#pragma once
// The state board: the global variables that every graph and every component reads and writes by
// name. One board lives on the engine (a service the Session installs; `service<Board>()`) for the
// whole run and survives scene changes;
// scene files declare its variables and their first values (the "board" section,
// docs/scene-format.md).
//
// Look a variable up at the moment of use and do not keep it across frames. A lookup of a name
// the board does not define (or defines with another kind) logs the name and hands out a fresh
// unattached variable: writes to it reach nobody, reads give the kind's default. So a typo in a
// scene shows in the log instead of failing silently or crashing.
//
// Main thread only; a worker hands its result to the main thread (Engine::post) before it
// touches the board.
#include <string>
#include <string_view>

#include "platform/graph/VariableSet.h"

namespace gr {

class Engine;

class Board {
 public:
  VariableSet& variables() { return variables_; }
  const VariableSet& variables() const { return variables_; }

  // The board's variable of that name and kind; otherwise logs the missing name and returns a
  // fresh unattached variable of that kind. For an array `element_kind` is the wanted element
  // kind (variant: any).
  VariablePtr get(std::string_view name, VariableKind kind, VariableKind element_kind = VariableKind::Variant) const;
  // The variable of that name whatever its kind, or nullptr (no log).
  VariablePtr find(std::string_view name) const { return variables_.find(name); }

  // Shorthands for the kinds components use most.
  VariablePtr get_bool(std::string_view name) const { return get(name, VariableKind::Bool); }
  VariablePtr get_int(std::string_view name) const { return get(name, VariableKind::Int); }
  VariablePtr get_float(std::string_view name) const { return get(name, VariableKind::Float); }
  VariablePtr get_string(std::string_view name) const { return get(name, VariableKind::String); }

 private:
  VariableSet variables_;
};

// True when `v` answers a lookup of `kind` (and, for arrays, `element_kind`; variant: any).
bool variable_matches(const Variable& v, VariableKind kind, VariableKind element_kind);
// What a lookup of `kind` asked for, for messages ("string", "array of int"; "array": any array).
std::string lookup_label(VariableKind kind, VariableKind element_kind);
// A fresh unattached variable after logging `missing` (what was looked up and where).
VariablePtr fresh_variable(std::string_view name, VariableKind kind, VariableKind element_kind,
                           const std::string& missing);

}  // namespace gr
