#pragma once
// A parameter of a graph action: bound by the scene to a graph or board variable, or holding a
// constant. Reads and writes go straight through to the variable, so an action sees a change that
// another graph or component made a moment ago, and an output written before an event is fired is
// already visible in the state the event reaches.
//
//   struct checkfolder : Action {
//     StringParam inputFolder;   // bound: {"var": "folder"}; constant: "text"
//     EventParam yes, no;
//   };
//
// An unbound parameter holds its own private variable (the constant); writing to it reaches no
// graph. Assigning a value (`p = 1`, used by Action::reset) unbinds the parameter and makes that
// value its constant. Kinds are fixed per parameter type; the scene loader refuses a variable of
// another kind.
#include <memory>
#include <string>
#include <vector>

#include "platform/graph/Variable.h"

namespace gr {

class ParamBase {
 public:
  ParamBase(VariableKind kind, VariableKind element_kind);
  virtual ~ParamBase() = default;
  ParamBase(const ParamBase&) = delete;
  ParamBase& operator=(const ParamBase&) = delete;

  VariableKind kind() const { return kind_; }
  VariableKind element_kind() const { return element_kind_; }

  // Shares `variable` (a board or graph variable) from now on.
  void bind(VariablePtr variable);
  // Unbinds and holds `value` (converted to the parameter's kind; throws ValueError).
  void set_constant(const Value& value);
  // True when bound to a board or graph variable rather than holding a constant.
  bool is_bound() const { return bound_; }
  const VariablePtr& variable() const { return variable_; }

  const Value& value() const { return variable_->value(); }
  // Writes through to the bound variable (or the private one); checked against its kind.
  void set_value(const Value& value) const { variable_->set(value); }

 private:
  VariableKind kind_;
  VariableKind element_kind_;
  VariablePtr variable_;
  bool bound_ = false;
};

namespace detail {
template <class T>
T param_read(const Value& v);
template <>
inline bool param_read<bool>(const Value& v) { return v.as_bool(); }
template <>
inline int param_read<int>(const Value& v) { return v.as_int(); }
template <>
inline float param_read<float>(const Value& v) { return v.as_float(); }
template <>
inline std::string param_read<std::string>(const Value& v) { return v.as_string(); }
template <>
inline Vec2 param_read<Vec2>(const Value& v) { return v.as_vec2(); }
template <>
inline Vec3 param_read<Vec3>(const Value& v) { return v.as_vec3(); }
template <>
inline Color param_read<Color>(const Value& v) { return v.as_color(); }
template <>
inline AssetPtr param_read<AssetPtr>(const Value& v) { return v.as_asset(); }
template <>
inline ObjectRef param_read<ObjectRef>(const Value& v) { return v.as_object(); }
template <>
inline Value param_read<Value>(const Value& v) { return v; }
template <>
inline Value::Array param_read<Value::Array>(const Value& v) { return v.as_array(); }
template <>
inline std::vector<std::string> param_read<std::vector<std::string>>(const Value& v) {
  std::vector<std::string> out;
  for (const auto& e : v.as_array()) out.push_back(e.as_string());
  return out;
}

inline Value param_write(const std::vector<std::string>& v) {
  Value::Array out;
  for (const auto& s : v) out.emplace_back(s);
  return out;
}
template <class T>
Value param_write(const T& v) { return Value(v); }
}  // namespace detail

template <VariableKind K, class T, VariableKind E = VariableKind::Variant>
class Param : public ParamBase {
 public:
  static constexpr VariableKind kKind = K;
  static constexpr VariableKind kElementKind = E;
  using value_type = T;

  Param() : ParamBase(K, E) {}
  Param(const T& initial) : ParamBase(K, E) { set_constant(detail::param_write(initial)); }
  Param& operator=(const T& constant) {
    set_constant(detail::param_write(constant));
    return *this;
  }

  T get() const { return detail::param_read<T>(value()); }
  void set(const T& v) const { set_value(detail::param_write(v)); }
};

using BoolParam = Param<VariableKind::Bool, bool>;
using IntParam = Param<VariableKind::Int, int>;
using FloatParam = Param<VariableKind::Float, float>;
using StringParam = Param<VariableKind::String, std::string>;
using Vec2Param = Param<VariableKind::Vec2, Vec2>;
using Vec3Param = Param<VariableKind::Vec3, Vec3>;
using ColorParam = Param<VariableKind::Color, Color>;
using TextureParam = Param<VariableKind::Texture, AssetPtr>;
using AssetParam = Param<VariableKind::EngineObject, AssetPtr>;   // an engine object
using ObjectParam = Param<VariableKind::SceneObject, ObjectRef>;  // a scene object
using VariantParam = Param<VariableKind::Variant, Value>;
using StringArrayParam = Param<VariableKind::Array, std::vector<std::string>, VariableKind::String>;
using VariantArrayParam = Param<VariableKind::Array, Value::Array, VariableKind::Variant>;

}  // namespace gr
