/*
 * Checks that ObjectPool hands out copies of a template object, takes them back at once or after a
 * delay, and keeps idle copies apart by template. The pool works on the Engine it is given, so the
 * tests advance the engine to let delays run out and destroyed objects go.
 */
#include "platform/services/ObjectPool.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace gr {
namespace {

TEST(ObjectPool, AHandBackWithADelayWaitsForEngineTimeAndSkipsCopiesDestroyedMeanwhile) {
  Engine engine;
  ObjectPool pool(engine);
  GameObject& item = engine.create_object("Item");
  GameObject* copy = pool.spawn(&item, {1, 2, 3}, {}, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(pool.is_spawned(*copy));
  pool.despawn(*copy, 1.0);
  // The delay of 1.0 must end after step 29 and by step 31, so the copy is still active here and
  // idle two steps later.
  engine.run(29);
  EXPECT_TRUE(copy->active_self());
  engine.run(2);
  EXPECT_FALSE(copy->active_self());
  EXPECT_FALSE(pool.is_spawned(*copy));
  pool.despawn(*copy);  // already back: nothing happens
  EXPECT_EQ(pool.idle_count(item), 1u);
  engine.destroy(*copy);
  engine.step();
  EXPECT_EQ(pool.idle_count(item), 0u);
  GameObject* fresh = pool.spawn(&item, {}, {}, nullptr);
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh->id(), ObjectId{0});
  EXPECT_TRUE(fresh->active_self());
}

TEST(ObjectPool, EachTemplateHasItsOwnStore) {
  Engine engine;
  ObjectPool pool(engine);
  GameObject& a = engine.create_object("A");
  GameObject& b = engine.create_object("B");
  GameObject* copy = pool.spawn(&a, {}, {}, nullptr);
  pool.despawn(*copy);
  GameObject* other = pool.spawn(&b, {}, {}, nullptr);
  // The idle copy of A must not serve a request for B; it stays counted in A's store.
  EXPECT_NE(other, copy);
  EXPECT_EQ(other->name(), "B");
  EXPECT_EQ(pool.idle_count(a), 1u);
}

TEST(ObjectPool, NoTemplateIsAnErrorAndNoCopy) {
  Engine engine;
  ObjectPool pool(engine);
  LogCapture log;
  EXPECT_EQ(pool.spawn(nullptr, {}, {}, nullptr), nullptr);
  EXPECT_TRUE(log.contains(LogLevel::Error, "template is empty"));
}

}  // namespace
}  // namespace gr
