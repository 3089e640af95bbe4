/*
 * Copies small object trees with instantiate() and checks where the copy's references lead, which
 * states it keeps and when its components wake. References inside the tree must move to the copy,
 * those leaving it must stay. Waking is observed through a static journal that outlives each
 * engine, so it is cleared before every test and again after a setup that wakes components itself.
 */
#include "platform/engine/ObjectCopy.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"

namespace gr {
namespace {

// A component with references into and out of its tree, and a journal of when it wakes.
struct Linked : Component {
  static std::vector<std::string>& woke() {
    static std::vector<std::string> w;
    return w;
  }
  ObjectHandle other;
  Ref<Linked> peer;
  std::vector<ObjectRef> list;
  int number = 0;
  // Notes what the reference leads to at this very moment, so a copy woken before its references
  // were mapped would show in the text.
  void awake() override {
    woke().push_back(game_object().name() + (other ? " sees " + other->name() : std::string()));
  }
};
// Left out of the registry on purpose: the copy must refuse it.
struct Unregistered : Component {};

struct ObjectCopy : ::testing::Test {
  ObjectCopy() {
    // The constructor runs for each test but the registry is shared by the whole process; the
    // static's initialiser registers the type just once.
    static bool once = [] {
      ComponentRegistry::instance()
          .add<Linked>("Linked")
          .field("other", &Linked::other)
          .field("peer", &Linked::peer)
          .field("list", &Linked::list)
          .field("number", &Linked::number);
      return true;
    }();
    (void)once;
    Linked::woke().clear();
  }
  Engine engine;
};

TEST_F(ObjectCopy, CopiesTheTreeAndPointsInnerReferencesAtTheCopy) {
  GameObject& outside = engine.create_object("Outside");
  GameObject& item = engine.create_object("Item");
  GameObject& child = engine.create_object("Child", &item);
  item.transform().set_local_scale({2, 3, 1});
  child.transform().rect().size_delta = {40, 20};
  auto& a = item.add_component<Linked>();
  auto& b = child.add_component<Linked>();
  a.other = &child;
  a.peer = &b;
  a.list = {child.ref(), outside.ref()};
  a.number = 7;
  b.other = &outside;
  b.set_enabled(false);
  engine.create_object("Hidden", &item).set_active(false);
  // Building the source already woke its components; only the copy's entries should remain.
  Linked::woke().clear();

  GameObject& copy = instantiate(item, &outside);
  ASSERT_EQ(copy.children().size(), 2u);
  GameObject& child_copy = *copy.children()[0];
  auto* ca = copy.get_component<Linked>();
  auto* cb = child_copy.get_component<Linked>();
  EXPECT_EQ(copy.parent(), &outside);
  EXPECT_EQ(copy.transform().local_scale(), (Vec3{2, 3, 1}));
  EXPECT_EQ(child_copy.transform().rect().size_delta, (Vec2{40, 20}));
  EXPECT_EQ(ca->other.get(), &child_copy);
  EXPECT_EQ(ca->peer.get(), cb);
  // One entry inside the tree and one outside, in a single list: each is mapped on its own and the
  // order is kept.
  EXPECT_EQ(ca->list, (std::vector<ObjectRef>{child_copy.ref(), outside.ref()}));
  EXPECT_EQ(ca->number, 7);
  EXPECT_EQ(cb->other.get(), &outside) << "a reference out of the tree stays";
  EXPECT_FALSE(cb->enabled());
  EXPECT_FALSE(copy.children()[1]->active_self());
  // The copy woke once everything was mapped: its awake already saw its own child.
  EXPECT_EQ(Linked::woke(), (std::vector<std::string>{"Item sees Child", "Child sees Outside"}));
  EXPECT_EQ(a.other.get(), &child) << "the source is untouched";
}

TEST_F(ObjectCopy, AnInactiveSourceGivesASleepingCopyAndWakeFalseKeepsItAsleep) {
  GameObject& item = engine.create_object("Item");
  item.add_component<Linked>();
  item.set_active(false);
  EXPECT_FALSE(instantiate(item).active_self());
  item.set_active(true);
  Linked::woke().clear();
  // The source is active here, so it is the flag alone that keeps the copy asleep until
  // set_active.
  GameObject& held = instantiate(item, nullptr, /*wake=*/false);
  EXPECT_TRUE(Linked::woke().empty());
  held.set_active(true);
  EXPECT_EQ(Linked::woke().size(), 1u);
}

TEST_F(ObjectCopy, AnUnregisteredComponentRefusesTheCopyAndLeavesNothing) {
  GameObject& item = engine.create_object("Item");
  // The offending component sits on the child, so the refusal has to cover the whole tree and not
  // just its root.
  engine.create_object("Child", &item).add_component<Unregistered>();
  const std::size_t roots = engine.roots().size();
  EXPECT_THROW(instantiate(item), ReflectionError);
  // Destroyed objects go at the end of a frame, so one is run before counting the roots.
  engine.step();
  EXPECT_EQ(engine.roots().size(), roots);
}

}  // namespace
}  // namespace gr
