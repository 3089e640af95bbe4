/*
 * Checks a variable on its own, without a graph or an engine. Its kind sets the starting value,
 * decides which writes are accepted or converted, and decides which copies to other kinds are
 * allowed; a refused write throws and leaves the old value in place. Picture and Font differ only
 * in their asset_kind, which is what a texture variable goes by.
 */
#include <gtest/gtest.h>

#include "platform/graph/Variable.h"

namespace gr {
namespace {

struct Picture : Asset {
  std::string_view asset_kind() const override { return "texture"; }
};
struct Font : Asset {
  std::string_view asset_kind() const override { return "font"; }
};

TEST(Variable, EveryKindStartsAtItsDefault) {
  struct Case {
    VariableKind kind;
    Value expected;
  };
  // Asset and object kinds start as empty references of their own type. Only a variant, which has
  // no fixed kind, is expected to start as a bare Value().
  const std::vector<Case> cases = {
      {VariableKind::Bool, false},          {VariableKind::Int, 0},
      {VariableKind::Float, 0.0f},          {VariableKind::String, std::string()},
      {VariableKind::Vec2, Vec2{}},         {VariableKind::Vec3, Vec3{}},
      {VariableKind::Color, Color{}},       {VariableKind::Texture, AssetPtr{}},
      {VariableKind::EngineObject, AssetPtr{}}, {VariableKind::SceneObject, ObjectRef{}},
      {VariableKind::Array, Value::Array{}}, {VariableKind::Variant, Value()},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Variable("x", c.kind).value(), c.expected) << variable_kind_name(c.kind);
}

TEST(Variable, WritesAreCheckedAgainstTheKind) {
  struct Case {
    const char* what;
    VariableKind kind;
    Value written;
    bool accepted;
    // Left empty for refused writes, which are compared with the kind's default instead.
    Value stored;
  };
  auto picture = std::make_shared<Picture>();
  auto font = std::make_shared<Font>();
  // Conversions go only in the direction that loses nothing: 3 becomes 3.0f, and (1, 2) becomes
  // (1, 2, 0), but 2.5f is not cut down to an int.
  const std::vector<Case> cases = {
      {"an int widens to a float", VariableKind::Float, 3, true, 3.0f},
      {"a float does not narrow to an int", VariableKind::Int, 2.5f, false, {}},
      {"a vector2 grows to a vector3", VariableKind::Vec3, Vec2{1, 2}, true, Vec3{1, 2, 0}},
      {"none clears a scene object", VariableKind::SceneObject, Value(), true, ObjectRef{}},
      {"a texture variable takes a texture", VariableKind::Texture, AssetPtr(picture), true, AssetPtr(picture)},
      {"a texture variable refuses a font", VariableKind::Texture, AssetPtr(font), false, {}},
      {"an engine object takes a font", VariableKind::EngineObject, AssetPtr(font), true, AssetPtr(font)},
      {"a string refuses a bool", VariableKind::String, true, false, {}},
      {"a variant takes anything", VariableKind::Variant, Vec2{1, 2}, true, Vec2{1, 2}},
  };
  for (const auto& c : cases) {
    // A new variable for each case, so after a refused write the kind's default is exactly what it
    // must still hold.
    Variable v("x", c.kind);
    if (c.accepted) {
      v.set(c.written);
      EXPECT_EQ(v.value(), c.stored) << c.what;
    } else {
      EXPECT_THROW(v.set(c.written), ValueError) << c.what;
      EXPECT_EQ(v.value(), Variable::default_of(c.kind)) << c.what << ": unchanged";
    }
  }
}

TEST(Variable, AnArrayHoldsOneElementKind) {
  Variable list("names", VariableKind::Array, VariableKind::String);
  list.set(Value::Array{Value("a"), Value("b")});
  EXPECT_EQ(list.size(), 2u);
  list.resize(4);
  // Slots added by resize are filled with the default of the element kind, here an empty string.
  EXPECT_EQ(list.at(3), Value(std::string()));
  list.set_at(3, std::string("d"));
  EXPECT_EQ(list.at(3).as_string(), "d");
  // Catches by hand because the message matters: it has to name the variable and the element at
  // fault. Elements count from 0, so the int in second place is element 1.
  try {
    list.set(Value::Array{Value("a"), Value(1)});
    FAIL() << "an int went into an array of strings";
  } catch (const ValueError& e) {
    EXPECT_NE(std::string(e.what()).find("array of string variable \"names\": element 1"), std::string::npos) << e.what();
  }
  EXPECT_EQ(list.size(), 4u);  // the refused write changed nothing
  // Arrays do not nest. This is refused on construction, with invalid_argument, as no value has
  // been written yet.
  EXPECT_THROW(Variable("x", VariableKind::Array, VariableKind::Array), std::invalid_argument);
}

// The arguments are the source's kind and element kind, then the target's; an element kind matters
// only for arrays. The answer rests on kinds alone, with no value at hand, so EngineObject to
// Texture is refused even though the object held might be a texture.
TEST(Variable, CopyableKinds) {
  using K = VariableKind;
  EXPECT_TRUE(Variable::copyable(K::Int, K::Variant, K::Float, K::Variant));
  EXPECT_FALSE(Variable::copyable(K::Float, K::Variant, K::Int, K::Variant));
  EXPECT_TRUE(Variable::copyable(K::Texture, K::Variant, K::EngineObject, K::Variant));
  EXPECT_FALSE(Variable::copyable(K::EngineObject, K::Variant, K::Texture, K::Variant));
  EXPECT_TRUE(Variable::copyable(K::Array, K::String, K::Array, K::Variant));
  EXPECT_FALSE(Variable::copyable(K::Array, K::String, K::Array, K::Int));
  EXPECT_TRUE(Variable::copyable(K::SceneObject, K::Variant, K::Variant, K::Variant));
}

}  // namespace
}  // namespace gr
