#pragma once
// The kinds of state-board and graph variables, and how each maps onto the engine's Value.
//
//   bool, int, float, string, vector2, vector3, color   -> the Value kind of the same name
//   texture, object (an engine object: sprite, font...) -> Value Asset (a texture variable only
//                                                          holds assets whose kind names a texture)
//   gameObject (a scene object)                         -> Value Object (an id; none when gone)
//   array (of one element kind, never of arrays)        -> Value Array
//   variant (one typed value of any kind)               -> any Value
//
// The names are the ones scene files write ("kind": "vector2").
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Value.h"

namespace gr {

enum class VariableKind {
  Bool,
  Int,
  Float,
  String,
  Vec2,
  Vec3,
  Color,
  Texture,
  EngineObject,
  SceneObject,
  Array,
  Variant,
};

std::string_view variable_kind_name(VariableKind kind);
// The name for messages: "string"; an array with its element kind, "array of string".
std::string variable_kind_label(VariableKind kind, VariableKind element_kind);
// The kind named `name`, or nothing when no kind has that name.
std::optional<VariableKind> parse_variable_kind(std::string_view name);
// Every kind name, comma-separated, for messages.
std::string_view variable_kind_names();
// The Value kind a variable of `kind` holds (None for a variant).
ValueKind value_kind_of(VariableKind kind);
// The kind of variable that holds a Value of `kind` (an asset: an engine object); variant for
// none and for components, which no variable kind holds.
VariableKind variable_kind_of(ValueKind kind);

// True when an asset of this kind may sit in a texture variable ("texture", "render texture"...).
bool is_texture_asset(const Asset& asset);

}  // namespace gr
