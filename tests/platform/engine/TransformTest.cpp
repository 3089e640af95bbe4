#include <gtest/gtest.h>

#include "platform/engine/Engine.h"

namespace gr {
namespace {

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
  expect_near(child.transform().position(), {10, 2, 0});
  child.transform().set_position({10, 4, 0});
  expect_near(child.transform().local_position(), {2, 0, 0});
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
  expect_near(item.transform().local_position(), {-95, -45, 0});
  // Stretching anchors take the parent's size plus the size delta.
  ir.anchor_max = {1, 1};
  ir.size_delta = {-20, -20};
  EXPECT_FLOAT_EQ(item.transform().rect_size().x, 180);
  EXPECT_FLOAT_EQ(item.transform().rect_size().y, 80);
  // Moving a rect element moves its anchored position.
  item.transform().set_local_position({0, 0, 0});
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
  EXPECT_THROW(root.set_parent(&a), std::invalid_argument);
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
  child.set_parent(&b);
  grandchild.set_parent(nullptr);  // a root of the scene it is in
  EXPECT_EQ(grandchild.scene(), other);
  engine.unload_scene(other);
  engine.step();
  EXPECT_EQ(engine.roots(), (std::vector<GameObject*>{&a}));
}

}  // namespace
}  // namespace gr
