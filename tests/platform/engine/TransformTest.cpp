/*
 * Tests the transform tree: how local values combine with those of the parents, how rects are laid
 * out inside a parent, and what reparenting does to sibling order and scenes. Most checks set
 * local values on a parent and a child and read the world value, or set a world value and read the
 * local one derived from it.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"

namespace gr {
namespace {

// Allows 1e-4 per axis, because the sines and cosines of a rotation leave small rounding errors.
void expect_near(Vec3 a, Vec3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4);
  EXPECT_NEAR(a.y, b.y, 1e-4);
  EXPECT_NEAR(a.z, b.z, 1e-4);
}

TEST(Transform, WorldPositionComposesParentRotationAndScale) {
  Engine engine;
  auto& parent = engine.create_object("P");
  auto& child = engine.create_object("C", &parent);
  parent.transform().set_local_position({10, 0, 0});
  parent.transform().set_local_euler({0, 0, 90});
  parent.transform().set_local_scale({2, 2, 2});
  child.transform().set_local_position({1, 0, 0});
  // The offset (1, 0, 0) is scaled to (2, 0, 0), turned by 90 degrees about z to (0, 2, 0) and
  // added to (10, 0, 0).
  expect_near(child.transform().position(), {10, 2, 0});
  // The way back: less the parent's position this is (0, 4, 0), turned back (4, 0, 0), and halved
  // (2, 0, 0).
  child.transform().set_position({10, 4, 0});
  expect_near(child.transform().local_position(), {2, 0, 0});
}

TEST(Transform, WorldRotationAddsTheParentsAndReadsBackInZeroTo360) {
  Engine engine;
  auto& parent = engine.create_object("P");
  auto& child = engine.create_object("C", &parent);
  parent.transform().set_local_euler({0, 0, 300});
  parent.transform().set_local_scale({2, 1, 1});  // scale does not count
  child.transform().set_local_euler({0, 0, 90});
  // 300 + 90 = 390, which reads back as 30.
  expect_near(child.transform().world_euler(), {0, 0, 30});
  child.transform().set_world_euler({0, 0, -45});
  expect_near(child.transform().world_euler(), {0, 0, 315});
  // -45 is the same angle as 315, and 315 less the parent's 300 leaves 15.
  expect_near(child.transform().local_euler(), {0, 0, 15});
  // Tilts about x and y come back as they were given (z, then x, then y).
  for (Vec3 e : {Vec3{20, 30, 40}, Vec3{300, 10, 200}, Vec3{0, 90, 10}}) {
    auto& o = engine.create_object("O");
    o.transform().set_local_euler(e);
    // Matrices are compared instead of angles, because different Euler triples can describe the
    // same rotation.
    const Mat4 want = Mat4::rotation_euler(e);
    const Mat4 got = Mat4::rotation_euler(o.transform().world_euler());
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) EXPECT_NEAR(got.m[c][r], want.m[c][r], 1e-5) << e.x << " " << e.y << " " << e.z;
  }
}

TEST(Transform, RectLayoutPlacesThePivotAtTheAnchorsPlusTheAnchoredPosition) {
  Engine engine;
  auto& canvas = engine.create_object("Canvas");
  auto& r = canvas.transform().rect();
  r.anchor_min = r.anchor_max = {0, 0};
  r.size_delta = {200, 100};
  r.pivot = {0.5f, 0.5f};
  auto& item = engine.create_object("Item", &canvas);
  auto& ir = item.transform().rect();
  ir.anchor_min = {0, 0};
  ir.anchor_max = {0, 0};  // bottom-left corner of the canvas
  ir.pivot = {0, 0};
  ir.size_delta = {20, 10};
  ir.anchored_position = {5, 5};
  // The canvas measures 200 by 100 around a centred pivot, so its bottom-left corner is at (-100,
  // -50); adding (5, 5) gives (-95, -45).
  expect_near(item.transform().local_position(), {-95, -45, 0});
  // Stretching anchors take the parent's size plus the size delta.
  ir.anchor_max = {1, 1};
  ir.size_delta = {-20, -20};
  // 200 - 20 = 180 across and 100 - 20 = 80 down.
  EXPECT_FLOAT_EQ(item.transform().rect_size().x, 180);
  EXPECT_FLOAT_EQ(item.transform().rect_size().y, 80);
  // Moving a rect element moves its anchored position.
  item.transform().set_local_position({0, 0, 0});
  // With pivot (0, 0) the reference point is still the corner at (-100, -50), so reaching local
  // (0, 0) takes an offset of (100, 50).
  EXPECT_FLOAT_EQ(ir.anchored_position.x, 100);
  EXPECT_FLOAT_EQ(ir.anchored_position.y, 50);
}

TEST(Transform, SiblingOrderAndReparenting) {
  Engine engine;
  auto& root = engine.create_object("R");
  auto& a = engine.create_object("A", &root);
  auto& b = engine.create_object("B", &root);
  a.set_as_last_sibling();
  EXPECT_EQ(root.children(), (std::vector<GameObject*>{&b, &a}));
  // a is a child of root, so this would close a cycle.
  EXPECT_THROW(root.set_parent(&a), std::invalid_argument);
  // Without a parent the object becomes a root and can still be found by name.
  b.set_parent(nullptr);
  EXPECT_EQ(root.children().size(), 1u);
  EXPECT_EQ(engine.find_object("B"), &b);
}

TEST(Transform, AReparentedTreeMovesIntoTheSceneOfItsNewParent) {
  Engine engine;
  auto& a = engine.create_object("A");
  auto& child = engine.create_object("Child", &a);
  auto& grandchild = engine.create_object("Grandchild", &child);
  const int other = engine.create_scene("other");
  auto& b = engine.create_object("B", nullptr, other);
  // The grandchild changes scene along with its parent, which is why detaching it next leaves it
  // in the other scene.
  child.set_parent(&b);
  grandchild.set_parent(nullptr);  // a root of the scene it is in
  EXPECT_EQ(grandchild.scene(), other);
  engine.unload_scene(other);
  engine.step();
  // B, Child and Grandchild went with the unloaded scene; only A had stayed in the first one.
  EXPECT_EQ(engine.roots(), (std::vector<GameObject*>{&a}));
}

}  // namespace
}  // namespace gr
