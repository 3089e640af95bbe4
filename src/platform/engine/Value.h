#pragma once
// The one variant type that crosses every "by name" boundary of the engine: reflected fields and
// operations, scene-file values, graph variables, animation keys and Java-bridge messages.
//
// Object and component references are ids (see Handles.h); they resolve to nothing once the
// object is gone. Assets (textures, fonts, sprites...) are shared and typed at run time.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/engine/Math.h"

namespace gr {

using ObjectId = std::uint64_t;
using ComponentId = std::uint64_t;

// A reference to a scene object by id; 0 is "none".
struct ObjectRef {
  ObjectId id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(ObjectRef, ObjectRef) = default;
};

// An untyped reference to a component by id; 0 is "none".
struct ComponentRef {
  ComponentId id = 0;
  explicit operator bool() const { return id != 0; }
  friend bool operator==(ComponentRef, ComponentRef) = default;
};

// Base of engine-owned resources that scene data and variables pass around by reference.
class Asset {
 public:
  virtual ~Asset() = default;
  // Short kind name for messages ("texture", "font", "sprite", ...).
  virtual std::string_view asset_kind() const = 0;
  std::string name;
};
using AssetPtr = std::shared_ptr<Asset>;

enum class ValueKind {
  None,
  Bool,
  Int,
  Float,
  String,
  Vec2,
  Vec3,
  Color,
  Object,
  Component,
  Asset,
  Array,
};

std::string_view kind_name(ValueKind kind);

// Thrown when a value has the wrong kind for where it is used.
struct ValueError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class Value {
 public:
  using Array = std::vector<Value>;

  Value() = default;
  Value(bool v) : data_(v) {}
  Value(int v) : data_(v) {}
  Value(float v) : data_(v) {}
  Value(double v) : data_(static_cast<float>(v)) {}
  Value(const char* v) : data_(std::string(v)) {}
  Value(std::string v) : data_(std::move(v)) {}
  Value(std::string_view v) : data_(std::string(v)) {}
  Value(Vec2 v) : data_(v) {}
  Value(Vec3 v) : data_(v) {}
  Value(Color v) : data_(v) {}
  Value(ObjectRef v) : data_(v) {}
  Value(ComponentRef v) : data_(v) {}
  Value(AssetPtr v) : data_(std::move(v)) {}
  Value(Array v) : data_(std::move(v)) {}

  ValueKind kind() const { return static_cast<ValueKind>(data_.index()); }
  bool is_none() const { return kind() == ValueKind::None; }

  // Typed reads: throw ValueError naming both kinds on a mismatch. Int widens to float.
  bool as_bool() const;
  int as_int() const;
  float as_float() const;
  const std::string& as_string() const;
  Vec2 as_vec2() const;
  Vec3 as_vec3() const;
  Color as_color() const;
  ObjectRef as_object() const;
  ComponentRef as_component() const;
  const AssetPtr& as_asset() const;
  const Array& as_array() const;
  Array& as_array();

  // A short human-readable form for logs and messages.
  std::string to_string() const;

  friend bool operator==(const Value& a, const Value& b) { return a.data_ == b.data_; }

  // The default value of a kind (false, 0, 0.0, "", zero vectors, white, none, empty array).
  static Value default_of(ValueKind kind);

 private:
  [[noreturn]] void mismatch(ValueKind wanted) const;
  std::variant<std::monostate, bool, int, float, std::string, Vec2, Vec3, Color, ObjectRef,
               ComponentRef, AssetPtr, Array>
      data_;
};

}  // namespace gr
