/*
 * Reads, prints and creates the engine's variant values. Each typed read tries the alternatives it
 * accepts and otherwise ends in mismatch(), which builds its message from kind_name and to_string.
 * A few reads accept a near kind: numbers widen, vectors change length, and none stands for an
 * empty reference.
 */
#include "platform/engine/Value.h"

#include <sstream>

namespace gr {

std::string_view kind_name(ValueKind kind) {
  switch (kind) {
    case ValueKind::None: return "none";
    case ValueKind::Bool: return "bool";
    case ValueKind::Int: return "int";
    case ValueKind::Float: return "float";
    case ValueKind::String: return "string";
    case ValueKind::Vec2: return "vector2";
    case ValueKind::Vec3: return "vector3";
    case ValueKind::Color: return "color";
    case ValueKind::Object: return "object";
    case ValueKind::Component: return "component";
    case ValueKind::Asset: return "asset";
    case ValueKind::Array: return "array";
  }
  // Reached only by a number that names no enumerator.
  return "?";
}

// Adds the value itself to the message, as in: expected a int value, got bool true. For none the
// kind already says it all.
void Value::mismatch(ValueKind wanted) const {
  throw ValueError("expected a " + std::string(kind_name(wanted)) + " value, got " +
                   std::string(kind_name(kind())) +
                   (is_none() ? std::string() : " " + to_string()));
}

bool Value::as_bool() const {
  if (auto* v = std::get_if<bool>(&data_)) return *v;
  mismatch(ValueKind::Bool);
}
int Value::as_int() const {
  if (auto* v = std::get_if<int>(&data_)) return *v;
  mismatch(ValueKind::Int);
}
// The widening goes one way: as_int refuses a float. An int beyond 24 bits may be rounded, so
// 16777217 reads as 16777216.
float Value::as_float() const {
  if (auto* v = std::get_if<float>(&data_)) return *v;
  if (auto* v = std::get_if<int>(&data_)) return static_cast<float>(*v);
  mismatch(ValueKind::Float);
}
const std::string& Value::as_string() const {
  if (auto* v = std::get_if<std::string>(&data_)) return *v;
  mismatch(ValueKind::String);
}
Vec2 Value::as_vec2() const {
  if (auto* v = std::get_if<Vec2>(&data_)) return *v;
  // Drops z, so (1, 2, 3) reads as (1, 2).
  if (auto* v = std::get_if<Vec3>(&data_)) return {v->x, v->y};
  mismatch(ValueKind::Vec2);
}
Vec3 Value::as_vec3() const {
  if (auto* v = std::get_if<Vec3>(&data_)) return *v;
  // The missing z becomes 0.
  if (auto* v = std::get_if<Vec2>(&data_)) return {v->x, v->y, 0};
  mismatch(ValueKind::Vec3);
}
Color Value::as_color() const {
  if (auto* v = std::get_if<Color>(&data_)) return *v;
  mismatch(ValueKind::Color);
}
ObjectRef Value::as_object() const {
  if (auto* v = std::get_if<ObjectRef>(&data_)) return *v;
  // None reads as the reference with id 0, so an unset field needs no test before the call.
  if (is_none()) return {};
  mismatch(ValueKind::Object);
}
ComponentRef Value::as_component() const {
  if (auto* v = std::get_if<ComponentRef>(&data_)) return *v;
  if (is_none()) return {};
  mismatch(ValueKind::Component);
}
const AssetPtr& Value::as_asset() const {
  // The method returns a reference, so the null it gives for none must outlive the call.
  static const AssetPtr kNull;
  if (auto* v = std::get_if<AssetPtr>(&data_)) return *v;
  if (is_none()) return kNull;
  mismatch(ValueKind::Asset);
}
// None is not taken for an empty array here; it throws like other kinds.
const Value::Array& Value::as_array() const {
  if (auto* v = std::get_if<Array>(&data_)) return *v;
  mismatch(ValueKind::Array);
}
// The reference points into this value, so changes made through it change the value.
Value::Array& Value::as_array() {
  if (auto* v = std::get_if<Array>(&data_)) return *v;
  mismatch(ValueKind::Array);
}

// kind() is the variant's index, so the order of ValueKind and of the variant's alternatives must
// stay the same; otherwise std::get in a case would throw std::bad_variant_access.
std::string Value::to_string() const {
  std::ostringstream out;
  switch (kind()) {
    case ValueKind::None: out << "none"; break;
    case ValueKind::Bool: out << (std::get<bool>(data_) ? "true" : "false"); break;
    case ValueKind::Int: out << std::get<int>(data_); break;
    // The stream keeps six significant digits: 1234567 prints as 1.23457e+06, so this text is not
    // fit for reading the number back.
    case ValueKind::Float: out << std::get<float>(data_); break;
    case ValueKind::String: out << '"' << std::get<std::string>(data_) << '"'; break;
    case ValueKind::Vec2: {
      auto v = std::get<Vec2>(data_);
      out << "(" << v.x << ", " << v.y << ")";
      break;
    }
    case ValueKind::Vec3: {
      auto v = std::get<Vec3>(data_);
      out << "(" << v.x << ", " << v.y << ", " << v.z << ")";
      break;
    }
    case ValueKind::Color: {
      auto v = std::get<Color>(data_);
      out << "rgba(" << v.r << ", " << v.g << ", " << v.b << ", " << v.a << ")";
      break;
    }
    case ValueKind::Object: out << "object#" << std::get<ObjectRef>(data_).id; break;
    case ValueKind::Component: out << "component#" << std::get<ComponentRef>(data_).id; break;
    case ValueKind::Asset: {
      const auto& a = std::get<AssetPtr>(data_);
      if (a)
        out << a->asset_kind() << " '" << a->name << "'";
      else
        out << "no asset";
      break;
    }
    // Gives the element count only; the elements are not printed.
    case ValueKind::Array: out << "array of " << std::get<Array>(data_).size(); break;
  }
  return out.str();
}

// The type of each returned expression picks the Value constructor, so 0.0f rather than 0 is what
// makes a Float.
Value Value::default_of(ValueKind kind) {
  switch (kind) {
    case ValueKind::None: return {};
    case ValueKind::Bool: return false;
    case ValueKind::Int: return 0;
    case ValueKind::Float: return 0.0f;
    case ValueKind::String: return std::string();
    case ValueKind::Vec2: return Vec2{};
    case ValueKind::Vec3: return Vec3{};
    case ValueKind::Color: return Color{};
    case ValueKind::Object: return ObjectRef{};
    case ValueKind::Component: return ComponentRef{};
    // A null pointer still has kind Asset: is_none() is false and to_string() gives "no asset".
    case ValueKind::Asset: return AssetPtr{};
    case ValueKind::Array: return Array{};
  }
  return {};
}

}  // namespace gr
