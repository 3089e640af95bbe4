#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/Engine.h"

namespace gr {
namespace {

// Records every callback with the frame it came in.
struct Journal : Component {
  std::vector<std::string>* out = nullptr;
  std::string tag;
  void note(const std::string& what) {
    if (!out) return;
    out->push_back(tag + ":" + what + "@" + std::to_string(engine().time().frame_count));
  }
  void awake() override { note("awake"); }
  void on_enable() override { note("enable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void late_update() override { note("late"); }
  void on_disable() override { note("disable"); }
  void on_destroy() override { note("destroy"); }
  void on_application_pause(bool paused) override { note(paused ? "pause" : "resume"); }
};

TEST(Lifecycle, CallbacksComeInTheDocumentedOrder) {
  std::vector<std::string> log;  // outlives the engine, which still reports on_disable/on_destroy
  Engine engine;
  auto& obj = engine.create_object("A");
  obj.set_active(false);  // so awake waits until we have wired the journal
  auto& j = obj.add_component<Journal>();
  j.out = &log;
  j.tag = "a";
  obj.set_active(true);
  engine.step();
  engine.step();
  obj.set_active(false);
  obj.set_active(true);
  engine.set_application_paused(true);
  const ObjectId id = obj.id();
  engine.destroy(obj);
  EXPECT_EQ(log.back(), "a:pause@2");  // destroy is deferred to the end of the frame
  engine.step();
  EXPECT_EQ(engine.find(id), nullptr);
  const std::vector<std::string> want = {
      "a:awake@0",  "a:enable@0", "a:start@0",   "a:update@0", "a:late@0",    "a:update@1",
      "a:late@1",   "a:disable@2", "a:enable@2", "a:pause@2",
      "a:disable@2", "a:destroy@2"};  // an object waiting to be destroyed gets no more updates
  EXPECT_EQ(log, want);
}

// Adds a journalled component to a new object from its own start().
struct StartSpawner : Journal {
  std::vector<std::string>* spawned_log = nullptr;
  void start() override {
    Journal::start();
    auto& made = engine().create_object("Spawned").add_component<Journal>();
    made.out = spawned_log;
    made.tag = "s";
    made.note("created");
  }
};

// A component created in another's start() wakes at once but waits for the next frame's start
// phase; it gets no update (nor late update) before its own start.
TEST(Lifecycle, AComponentCreatedInAnothersStartIsNotUpdatedBeforeItsOwnStart) {
  std::vector<std::string> log, spawned;
  Engine engine;
  auto& obj = engine.create_object("A");
  obj.set_active(false);
  auto& spawner = obj.add_component<StartSpawner>();
  spawner.out = &log;
  spawner.tag = "a";
  spawner.spawned_log = &spawned;
  obj.set_active(true);
  engine.step();
  engine.step();
  const std::vector<std::string> want = {"s:created@0", "s:start@1", "s:update@1", "s:late@1"};
  EXPECT_EQ(spawned, want);
}

TEST(Lifecycle, InactiveObjectsNeitherAwakeNorUpdateAndDisabledComponentsDoNotUpdate) {
  std::vector<std::string> log;  // outlives the engine, which still reports on_disable/on_destroy
  Engine engine;
  auto& parent = engine.create_object("P");
  auto& child = engine.create_object("C", &parent);
  parent.set_active(false);
  auto& j = child.add_component<Journal>();
  j.out = &log;
  j.tag = "c";
  engine.run(2);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(child.active_in_hierarchy());
  parent.set_active(true);
  engine.step();
  j.set_enabled(false);
  engine.step();
  EXPECT_EQ(log, (std::vector<std::string>{"c:awake@2", "c:enable@2", "c:start@2", "c:update@2",
                                           "c:late@2", "c:disable@3"}));
}

struct Thrower : Component {
  int updates = 0;
  void update() override {
    ++updates;
    throw std::runtime_error("boom");
  }
};

TEST(Lifecycle, AnExceptionInACallbackIsLoggedWithTheComponentAndTheFrameGoesOn) {
  Engine engine;
  LogCapture capture;
  auto& obj = engine.create_object("Bad");
  auto& t = obj.add_component<Thrower>();
  engine.run(3);
  EXPECT_EQ(t.updates, 3);
  const auto errors = capture.texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("Thrower on 'Bad'"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("boom"), std::string::npos);
}

TEST(Lifecycle, FindByNameAndTypeAndDestroyedReferencesResolveToNothing) {
  Engine engine;
  auto& canvas = engine.create_object("Canvas");
  auto& title = engine.create_object("Title", &canvas);
  auto& j = title.add_component<Journal>();
  static std::vector<std::string> sink;
  j.out = &sink;
  EXPECT_EQ(engine.find_object("Title"), &title);
  EXPECT_EQ(engine.find_object("Canvas/Title"), &title);
  EXPECT_EQ(engine.find_object("Missing"), nullptr);
  EXPECT_EQ(engine.find_first_of_type<Journal>(), &j);
  EXPECT_EQ(title.get_component<Journal>(), &j);
  Ref<Journal> ref(j);
  ObjectHandle handle(&title);
  engine.destroy(canvas);
  EXPECT_TRUE(ref);  // still there until the end of the frame
  engine.step();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(handle);
  EXPECT_THROW(ref->tag, MissingReference);
}

// Leaves something behind on its own object as it goes.
struct Spawner : Component {
  ObjectId* child = nullptr;
  void on_destroy() override {
    *child = engine().create_object("Late", &game_object()).id();
    game_object().add_component<Journal>();
  }
};

TEST(Lifecycle, WhatAnOnDestroyAddsToItsDyingObjectGoesWithIt) {
  Engine engine;
  ObjectId child = 0;
  auto& object = engine.create_object("Dying");
  object.add_component<Spawner>().child = &child;
  engine.destroy(object);
  engine.step();
  ASSERT_NE(child, 0u);
  EXPECT_EQ(engine.find(child), nullptr);  // not left behind with a freed parent
  EXPECT_EQ(engine.find_first_of_type<Journal>(true), nullptr);
}

TEST(Lifecycle, AnObjectMovedOutOfADestroyedTreeStillGoesAtTheEndOfTheFrame) {
  Engine engine;
  auto& parent = engine.create_object("Parent");
  auto& child = engine.create_object("Child", &parent);
  const ObjectId id = child.id();
  engine.destroy(parent);
  child.set_parent(nullptr);
  engine.step();
  EXPECT_EQ(engine.find(id), nullptr);
  EXPECT_TRUE(engine.roots().empty());
}

TEST(Lifecycle, MainThreadQueueRunsPostedWorkOncePerFrame) {
  Engine engine;
  int ran = 0;
  std::thread worker([&] { engine.post([&] { ++ran; }); });
  worker.join();
  EXPECT_EQ(ran, 0);
  engine.step();
  EXPECT_EQ(ran, 1);
  engine.step();
  EXPECT_EQ(ran, 1);
}

TEST(Lifecycle, FixedStepClockGivesDeterministicTimeAndScaleAffectsOnlyScaledTime) {
  Engine engine;
  engine.run(30);
  EXPECT_NEAR(engine.time().time, 1.0, 1e-9);
  engine.set_time_scale(0);
  engine.run(30);
  // The change applies from the next frame on: frame 30 already runs with a scaled delta of 0.
  EXPECT_NEAR(engine.time().time, 29.0 / 30, 1e-9);
  EXPECT_NEAR(engine.time().unscaled_time, 2.0, 1e-9);
  EXPECT_EQ(engine.time().frame_count, 60);
}

}  // namespace
}  // namespace gr
