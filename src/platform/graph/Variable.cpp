/*
 * Holds each variable's value to its declared kind. set and set_at both rely on convert_scalar:
 * set goes through convert, which handles one scalar or walks an array element by element, while
 * set_at converts a single slot. Conversion completes before anything is assigned, so a rejected
 * write leaves the old value in place. Errors gain context on the way up, first the element index
 * and then the variable's description.
 */
#include "platform/graph/Variable.h"

#include <stdexcept>

namespace gr {
namespace {

Value convert_scalar(VariableKind kind, const Value& v) {
  switch (kind) {
    case VariableKind::Bool: return v.as_bool();
    case VariableKind::Int: return v.as_int();
    case VariableKind::Float: return v.as_float();
    case VariableKind::String: return v.as_string();
    case VariableKind::Vec2: return v.as_vec2();
    case VariableKind::Vec3: return v.as_vec3();
    case VariableKind::Color: return v.as_color();
    case VariableKind::SceneObject: return v.as_object();
    case VariableKind::EngineObject: return v.as_asset();
    case VariableKind::Texture: {
      const AssetPtr& a = v.as_asset();
      // A null asset skips the check, so a texture variable can be emptied.
      if (a && !is_texture_asset(*a))
        throw ValueError("expected a texture, got " + std::string(a->asset_kind()) + " '" + a->name + "'");
      return a;
    }
    // Nothing is checked for a variant, so an array of variants may hold an element that is itself
    // an array; only the declared element kind Array is refused.
    case VariableKind::Variant: return v;
    case VariableKind::Array: break;
  }
  throw ValueError("an array cannot hold arrays");
}

}  // namespace

// For anything but an array the element kind is forced to Variant, whatever the caller passed. The
// check sits in the body because describe() needs the name and kinds already initialised.
Variable::Variable(std::string name, VariableKind kind, VariableKind element_kind, bool attached)
    : name_(std::move(name)),
      kind_(kind),
      element_kind_(kind == VariableKind::Array ? element_kind : VariableKind::Variant),
      attached_(attached),
      value_(default_of(kind)) {
  if (kind == VariableKind::Array && element_kind == VariableKind::Array)
    throw std::invalid_argument(describe() + ": an array cannot hold arrays (use an array of variants)");
}

Value Variable::default_of(VariableKind kind) { return Value::default_of(value_kind_of(kind)); }

Value Variable::convert(VariableKind kind, VariableKind element_kind, const Value& value) {
  if (kind != VariableKind::Array) return convert_scalar(kind, value);
  const Value::Array& in = value.as_array();
  Value::Array out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    try {
      out.push_back(convert_scalar(element_kind, in[i]));
    } catch (const ValueError& e) {
      throw ValueError("element " + std::to_string(i) + ": " + e.what());
    }
  }
  return out;
}

bool Variable::copyable(VariableKind from, VariableKind from_element, VariableKind to, VariableKind to_element) {
  if (to == VariableKind::Variant) return true;
  if (from == to) {
    if (from != VariableKind::Array) return true;
    // An array of int fits an array of float: the recursive call compares Int with Float and
    // reaches the widening rule below. Its Variant arguments are mere fillers, since a declared
    // element kind is never Array.
    return to_element == VariableKind::Variant || from_element == to_element ||
           copyable(from_element, VariableKind::Variant, to_element, VariableKind::Variant);
  }
  if (from == VariableKind::Int && to == VariableKind::Float) return true;
  if (from == VariableKind::Texture && to == VariableKind::EngineObject) return true;
  return false;
}

void Variable::set(const Value& value) {
  try {
    value_ = convert(kind_, element_kind_, value);
  } catch (const ValueError& e) {
    throw ValueError(describe() + ": " + e.what());
  }
}

std::size_t Variable::size() const {
  // The declared kind decides, so a variant that currently holds an array is refused too.
  if (kind_ != VariableKind::Array) throw ValueError(describe() + " is not an array");
  return value_.as_array().size();
}

void Variable::resize(std::size_t count) {
  if (kind_ != VariableKind::Array) throw ValueError(describe() + " is not an array");
  value_.as_array().resize(count, default_of(element_kind_));
}

const Value& Variable::at(std::size_t index) const {
  // size() throws first for a non-array. With three elements, index 2 is the last accepted and 3
  // is refused.
  if (index >= size())
    throw ValueError(describe() + ": index " + std::to_string(index) + " is out of range (size " +
                     std::to_string(size()) + ")");
  return value_.as_array()[index];
}

void Variable::set_at(std::size_t index, const Value& value) {
  if (index >= size())
    throw ValueError(describe() + ": index " + std::to_string(index) + " is out of range (size " +
                     std::to_string(size()) + ")");
  try {
    value_.as_array()[index] = convert_scalar(element_kind_, value);
  } catch (const ValueError& e) {
    throw ValueError(describe() + ": element " + std::to_string(index) + ": " + e.what());
  }
}

std::string Variable::describe() const { return variable_kind_label(kind_, element_kind_) + " variable \"" + name_ + "\""; }

}  // namespace gr
