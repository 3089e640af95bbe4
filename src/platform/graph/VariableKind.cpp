/*
 * Translates variable kinds to and from the names scene files write, and to and from the engine's
 * Value kinds. One table serves both name directions, and two switches map between the enums. The
 * two mappings are not inverses: Texture becomes Asset, but Asset comes back as EngineObject, so a
 * round trip loses that a variable held a texture.
 */
#include "platform/graph/VariableKind.h"

#include <array>
#include <utility>

namespace gr {
namespace {

// The size must match the rows: too many rows do not compile, and too few leave a
// value-initialized entry at the end that both lookups would still scan.
constexpr std::array<std::pair<VariableKind, std::string_view>, 12> kNames = {{
    {VariableKind::Bool, "bool"},
    {VariableKind::Int, "int"},
    {VariableKind::Float, "float"},
    {VariableKind::String, "string"},
    {VariableKind::Vec2, "vector2"},
    {VariableKind::Vec3, "vector3"},
    {VariableKind::Color, "color"},
    {VariableKind::Texture, "texture"},
    {VariableKind::EngineObject, "object"},
    {VariableKind::SceneObject, "gameObject"},
    {VariableKind::Array, "array"},
    {VariableKind::Variant, "variant"},
}};

}  // namespace

std::string_view variable_kind_name(VariableKind kind) {
  for (const auto& [k, n] : kNames)
    if (k == kind) return n;
  // Reached only by a value without a row above, such as a kind newly added to the enum.
  return "?";
}

std::optional<VariableKind> parse_variable_kind(std::string_view name) {
  // The match is exact and case-sensitive: "gameObject" gives SceneObject, "gameobject" gives
  // nothing.
  for (const auto& [k, n] : kNames)
    if (n == name) return k;
  return std::nullopt;
}

std::string variable_kind_label(VariableKind kind, VariableKind element_kind) {
  std::string out(variable_kind_name(kind));
  if (kind == VariableKind::Array) out += " of " + std::string(variable_kind_name(element_kind));
  return out;
}

std::string_view variable_kind_names() {
  // Written out by hand in the order of kNames, so a new kind has to be added here as well.
  return "bool, int, float, string, vector2, vector3, color, texture, object, gameObject, array, "
         "variant";
}

ValueKind value_kind_of(VariableKind kind) {
  switch (kind) {
    case VariableKind::Bool: return ValueKind::Bool;
    case VariableKind::Int: return ValueKind::Int;
    case VariableKind::Float: return ValueKind::Float;
    case VariableKind::String: return ValueKind::String;
    case VariableKind::Vec2: return ValueKind::Vec2;
    case VariableKind::Vec3: return ValueKind::Vec3;
    case VariableKind::Color: return ValueKind::Color;
    // Both are held as assets, so the Value kind alone cannot tell them apart; is_texture_asset
    // does that from the asset itself.
    case VariableKind::Texture:
    case VariableKind::EngineObject: return ValueKind::Asset;
    case VariableKind::SceneObject: return ValueKind::Object;
    case VariableKind::Array: return ValueKind::Array;
    case VariableKind::Variant: return ValueKind::None;
  }
  // The switch has no default, which lets compilers warn about an unhandled kind; this line serves
  // values outside the enum.
  return ValueKind::None;
}

VariableKind variable_kind_of(ValueKind kind) {
  switch (kind) {
    case ValueKind::Bool: return VariableKind::Bool;
    case ValueKind::Int: return VariableKind::Int;
    case ValueKind::Float: return VariableKind::Float;
    case ValueKind::String: return VariableKind::String;
    case ValueKind::Vec2: return VariableKind::Vec2;
    case ValueKind::Vec3: return VariableKind::Vec3;
    case ValueKind::Color: return VariableKind::Color;
    case ValueKind::Object: return VariableKind::SceneObject;
    case ValueKind::Asset: return VariableKind::EngineObject;
    case ValueKind::Array: return VariableKind::Array;
    case ValueKind::Component:
    case ValueKind::None: break;
  }
  return VariableKind::Variant;
}

bool is_texture_asset(const Asset& asset) {
  // Texture classes of the render layer name their kind "texture" or "<something> texture".
  return asset.asset_kind().find("texture") != std::string_view::npos;
}

}  // namespace gr
