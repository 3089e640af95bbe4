#pragma once
// One named, typed variable of the state board or of a graph, or a fresh unattached one that a
// lookup hands out for a name nobody defines (a write to it reaches no graph; a read gives the
// kind's default).
//
// The kind is fixed at creation and every write is checked against it: an int widens to a float
// variable, a vector2 to a vector3 (and back), "none" clears an object or asset variable; anything
// else throws ValueError naming the variable and both kinds. An array holds elements of one
// element kind (a variant element kind takes any value).
//
// Variables are shared (VariablePtr) between the set that defines them and the action parameters
// bound to them, so a write takes effect at once for every reader. Main thread only.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Value.h"
#include "platform/graph/VariableKind.h"

namespace gr {

class Variable {
 public:
  // `element_kind` matters for arrays only. `attached`: the variable belongs to the board or a
  // graph (false for fresh stand-ins and for the private variables of constant parameters).
  Variable(std::string name, VariableKind kind, VariableKind element_kind = VariableKind::Variant,
           bool attached = false);

  const std::string& name() const { return name_; }
  VariableKind kind() const { return kind_; }
  VariableKind element_kind() const { return element_kind_; }
  bool attached() const { return attached_; }

  const Value& value() const { return value_; }
  // Checked write (see the class comment).
  void set(const Value& value);

  // Typed reads; throw ValueError when the variable is of another kind.
  bool as_bool() const { return value_.as_bool(); }
  int as_int() const { return value_.as_int(); }
  float as_float() const { return value_.as_float(); }
  const std::string& as_string() const { return value_.as_string(); }

  // Arrays: throw ValueError when the variable is not an array or `index` is out of range.
  std::size_t size() const;
  void resize(std::size_t count);  // new elements take the element kind's default
  const Value& at(std::size_t index) const;
  void set_at(std::size_t index, const Value& value);

  // "string variable "pp"" for messages.
  std::string describe() const;

  // The value `value` becomes in a variable of this kind, or a ValueError. Used before a write
  // and by scene checks that want to refuse a constant early.
  static Value convert(VariableKind kind, VariableKind element_kind, const Value& value);
  // The default value of a kind: false, 0, "", zero vectors, white, none, an empty array.
  static Value default_of(VariableKind kind);
  // True when a variable of kind `from` can be copied into one of kind `to` (equal kinds, int to
  // float, a texture into an engine object, anything into a variant, any array into an array of
  // variants).
  static bool copyable(VariableKind from, VariableKind from_element, VariableKind to,
                       VariableKind to_element);

 private:
  std::string name_;
  VariableKind kind_;
  VariableKind element_kind_;
  bool attached_;
  Value value_;
};

using VariablePtr = std::shared_ptr<Variable>;

}  // namespace gr
