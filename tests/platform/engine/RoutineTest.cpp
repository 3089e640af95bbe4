/*
 * Tests coroutines that the engine runs on behalf of a component: the frame in which each wait
 * ends, what stops a routine, and what becomes of its captured objects and exceptions. Starting a
 * routine runs it at once up to its first wait; after that it moves on only while the engine steps
 * frames. The clock advances 1/30 s per frame, so durations are checked as frame counts. The
 * routine lambdas take their state as parameters, because those live in the coroutine frame,
 * whereas captures would stay in the temporary lambda and dangle after the first wait.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"

namespace gr {
namespace {

// Adds nothing to Component and serves only as an owner for routines.
struct Host : Component {};

// Starts `make()` on a fresh host and returns the frame in which it set `done`.
struct Fixture : ::testing::Test {
  // Declared first, because the two references below are obtained from it.
  Engine engine;
  GameObject& object = engine.create_object("Host");
  Host& host = object.add_component<Host>();

  std::int64_t frames_until(bool& done, std::int64_t limit = 1000) {
    // Counted as a difference, since several measurements may share one engine whose frame count
    // keeps growing.
    const auto start = engine.time().frame_count;
    engine.run_until([&] { return done; }, limit);
    return engine.time().frame_count - start;
  }
};

using RoutineWaits = Fixture;

TEST_F(RoutineWaits, EachWaitEndsInTheExpectedFrameUnderTheFixedStepClock) {
  struct Case {
    const char* name;
    std::function<Routine(bool&)> make;
    std::int64_t frames;  // frames stepped until done
  };
  // With the starting frame as frame 0, seconds(2) ends in frame 60, so frames 0 to 60 are
  // stepped, which makes 61. end_of_frame ends within frame 0 and gives 1; next_frame ends in
  // frame 1 and gives 2.
  const std::vector<Case> cases = {
      {"next_frame", [](bool& d) -> Routine { co_await next_frame(); d = true; }, 2},
      {"end_of_frame", [](bool& d) -> Routine { co_await end_of_frame(); d = true; }, 1},
      {"seconds(2)", [](bool& d) -> Routine { co_await seconds(2); d = true; }, 61},
      {"seconds_realtime(1)", [](bool& d) -> Routine { co_await seconds_realtime(1); d = true; }, 31},
      {"seconds(0) waits a frame", [](bool& d) -> Routine { co_await seconds(0); d = true; }, 2},
  };
  for (const auto& c : cases) {
    bool done = false;
    // The routine keeps a reference to done, so it has to finish within this pass of the loop.
    host.start_routine(c.make(done));
    // run_until checks before each frame: n frames stepped means it ended in frame n-1 after start.
    EXPECT_EQ(frames_until(done), c.frames) << c.name;
  }
}

TEST_F(RoutineWaits, ATwoSecondWaitEndsAfterSixtyFrames) {
  bool done = false;
  const auto started = engine.time().frame_count;
  // Stays -1 if the routine never gets past its wait.
  std::int64_t ended = -1;
  host.start_routine([](bool& d, Engine& e, std::int64_t& at) -> Routine {
    co_await seconds(2);
    at = e.time().frame_count;
    d = true;
  }(done, engine, ended));
  engine.run(100);
  EXPECT_TRUE(done);
  // Read inside the routine in the frame where it resumes, hence 60 and not the 61 stepped frames
  // of the table above.
  EXPECT_EQ(ended - started, 60);
}

// Thirty steps of 1/30 s add up to a little less than 1 in floating point; the wait still ends
// after exactly 30 frames, not 31.
TEST_F(RoutineWaits, AOneSecondWaitEndsAfterExactlyThirtyFrames) {
  bool done = false;
  const auto started = engine.time().frame_count;
  std::int64_t ended = -1;
  host.start_routine([](bool& d, Engine& e, std::int64_t& at) -> Routine {
    co_await seconds(1);
    at = e.time().frame_count;
    d = true;
  }(done, engine, ended));
  // Runs past frame 30, so that a wait ending one frame late would show up as 31 and not merely as
  // unfinished.
  engine.run(40);
  EXPECT_TRUE(done);
  EXPECT_EQ(ended - started, 30);
}

TEST_F(RoutineWaits, EngineTimeWaitStandsStillAtScaleZeroWhileRealTimeWaitRunsOn) {
  bool scaled = false, real = false;
  host.start_routine([](bool& d) -> Routine { co_await seconds(1); d = true; }(scaled));
  host.start_routine([](bool& d) -> Routine { co_await seconds_realtime(1); d = true; }(real));
  // No frame has been stepped since the two starts, so the scaled wait has used up none of its
  // second yet.
  engine.set_time_scale(0);
  engine.run(200);
  EXPECT_FALSE(scaled);
  EXPECT_TRUE(real);
  engine.set_time_scale(1);
  // The stopped clock gave no credit, so the full second is still to come; 31 frames are one more
  // than its 30.
  engine.run(31);
  EXPECT_TRUE(scaled);
}

TEST_F(RoutineWaits, UntilChecksOncePerFrameAndAwaitingAnotherRoutineRunsItToTheEnd) {
  int checks = 0;
  bool flag = false, done = false;
  std::vector<std::string> order;
  auto child = [](std::vector<std::string>& o) -> Routine {
    o.push_back("child start");
    co_await next_frame();
    o.push_back("child end");
  };
  host.start_routine([](int& n, bool& f, bool& d, std::vector<std::string>& o, auto child) -> Routine {
    // Counts its own calls, which makes the number of checks visible to the test.
    auto held = [&] { ++n; return f; };
    co_await until(held);
    o.push_back("condition held");
    // Awaiting a Routine directly runs it as part of the parent, which goes on only after the
    // child's last statement.
    co_await child(o);
    o.push_back("parent end");
    d = true;
  }(checks, flag, done, order, child));
  engine.run(5);
  EXPECT_EQ(checks, 4);  // frames 1..4: never in the frame that started it
  flag = true;
  // Leaves room for the condition to be seen as true, for the child's one-frame wait and for the
  // parent to finish.
  engine.run(3);
  EXPECT_TRUE(done);
  EXPECT_EQ(order, (std::vector<std::string>{"condition held", "child start", "child end", "parent end"}));
}

TEST_F(RoutineWaits, WaitForAnotherStartedRoutine) {
  bool done = false;
  // The returned id is all another routine needs to wait for this one; the two stay separate
  // routines.
  const RoutineId first = host.start_routine([]() -> Routine { co_await seconds(1); }());
  host.start_routine([](RoutineId id, bool& d) -> Routine {
    co_await wait_for(id);
    d = true;
  }(first, done));
  // Steps frames 0 to 29, while the one-second wait ends in frame 30, so the waiting routine
  // cannot have gone on yet.
  engine.run(30);
  EXPECT_FALSE(done);
  engine.run(3);
  EXPECT_TRUE(done);
}

using RoutineOwnership = Fixture;

TEST(RoutineStopping, RoutinesStopWithTheirOwnerObjectDeactivationOrExplicitly) {
  using Stop = std::function<void(Engine&, GameObject&, Host&, RoutineId)>;
  const std::vector<std::pair<const char*, Stop>> cases = {
      {"stop_routine", [](Engine&, GameObject&, Host& h, RoutineId id) { h.stop_routine(id); }},
      {"stop_all_routines", [](Engine&, GameObject&, Host& h, RoutineId) { h.stop_all_routines(); }},
      {"deactivate", [](Engine&, GameObject& o, Host&, RoutineId) { o.set_active(false); }},
      {"destroy component", [](Engine& e, GameObject&, Host& h, RoutineId) { e.destroy(h); }},
      {"destroy object", [](Engine& e, GameObject& o, Host&, RoutineId) { e.destroy(o); }},
  };
  for (const auto& [name, stop] : cases) {
    // Built anew for each case, because some of them destroy the host or its object.
    Engine engine;
    auto& object = engine.create_object("Host");
    auto& host = object.add_component<Host>();
    int ticks = 0;
    const RoutineId id = host.start_routine([](int& n) -> Routine {
      for (;;) {
        ++n;
        co_await next_frame();
      }
    }(ticks));
    engine.run(3);
    EXPECT_TRUE(engine.is_running(id)) << name;
    // The host or its object may be gone after this call, so the checks below use only the engine,
    // the id and ticks.
    stop(engine, object, host, id);
    // Gives a deferred stop one frame to take effect before the count is read, so a last tick in
    // that frame would not fail the test.
    engine.step();
    const int after = ticks;
    engine.run(5);
    EXPECT_EQ(ticks, after) << name;
    EXPECT_FALSE(engine.is_running(id)) << name;
  }
}

TEST_F(RoutineOwnership, ARoutineCannotStartOnAnInactiveObject) {
  LogCapture capture;
  object.set_active(false);
  bool ran = false;
  // Names the owner by component id, object id and label, and so goes to the engine directly
  // instead of through host.
  const RoutineId id = engine.start_routine({host.id(), object.id(), "Host"},
                                            [](bool& r) -> Routine { r = true; co_return; }(ran));
  // An id that tests false reports the refusal, and the body must not have run even its first
  // statement.
  EXPECT_FALSE(id);
  EXPECT_FALSE(ran);
  EXPECT_TRUE(capture.contains(LogLevel::Error, "inactive"));
}

// Counts instances to reveal leaks and double destruction. Copies and moves count as well, because
// a moved-from object is still destroyed; alive returns to 0 only when constructions and
// destructions match.
struct Counted {
  static inline int alive = 0;
  // Never goes down, so it tells a routine that freed its objects from one that never made any.
  static inline int made = 0;
  Counted() { ++alive; ++made; }
  Counted(const Counted&) { ++alive; ++made; }
  Counted(Counted&&) noexcept { ++alive; ++made; }
  ~Counted() { --alive; }
};

TEST_F(RoutineOwnership, AStoppedUnfinishedRoutineFreesWhatItCaptured) {
  // The counters are static and keep their values from test to test, so they are reset here.
  Counted::alive = 0;
  Counted::made = 0;
  {
    const RoutineId id = host.start_routine([](Counted held) -> Routine {
      Counted local;
      // Far longer than the three frames run below, so the routine is still suspended here when it
      // is stopped.
      co_await seconds(100);
      (void)held;
    }(Counted{}));
    engine.run(3);
    EXPECT_GE(Counted::alive, 2);  // the parameter copy and the local live in the frame
    // The stop has to destroy the suspended coroutine frame, and with it held and local, although
    // the body never reached its end.
    host.stop_routine(id);
  }
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_GT(Counted::made, 0);
}

TEST(RoutineLifetime, EngineShutdownFreesWaitingRoutines) {
  Counted::alive = 0;
  {
    // Lives in an inner scope so that its destructor runs, with the routine still waiting, before
    // the count is read again.
    Engine engine;
    auto& host = engine.create_object("H").add_component<Host>();
    host.start_routine([](Counted) -> Routine {
      auto never = [] { return false; };
      co_await until(never);
    }(Counted{}));
    engine.run(2);
    // Without this check, the zero after shutdown would also be reached by a routine that had
    // freed its parameter early.
    EXPECT_GT(Counted::alive, 0);
  }
  EXPECT_EQ(Counted::alive, 0);
}

using RoutineErrors = Fixture;

TEST_F(RoutineErrors, AnExceptionEndsTheRoutineIsLoggedAndTheEngineGoesOn) {
  LogCapture capture;
  int after = 0;
  const RoutineId id = host.start_routine([](int& a) -> Routine {
    co_await next_frame();
    throw std::runtime_error("disk on fire");
    ++a;
  }(after));
  // A child's exception reaches the parent and ends it too.
  bool parent_went_on = false;
  host.start_routine([](bool& p) -> Routine {
    co_await []() -> Routine {
      co_await next_frame();
      throw std::runtime_error("child failed");
    }();
    p = true;
  }(parent_went_on));
  // Both routines throw after a one-frame wait; that this call returns normally shows that the
  // exceptions stay inside the engine.
  engine.run(5);
  EXPECT_FALSE(engine.is_running(id));
  EXPECT_EQ(after, 0);
  EXPECT_FALSE(parent_went_on);
  EXPECT_TRUE(capture.contains(LogLevel::Error, "Host on 'Host': disk on fire"));
  EXPECT_TRUE(capture.contains(LogLevel::Error, "child failed"));
  EXPECT_EQ(engine.running_routines(), 0u);
}

TEST_F(RoutineErrors, ARoutineThatStopsItselfOrDeactivatesItsObjectEndsCleanly) {
  int steps = 0;
  host.start_routine([](Fixture& f, int& n) -> Routine {
    ++n;
    co_await next_frame();
    ++n;
    f.object.set_active(false);  // stops this very routine
    // A running coroutine must not be destroyed, so it still gets as far as this wait, and is
    // never resumed from it.
    co_await next_frame();
    ++n;
  }(*this, steps));
  engine.run(5);
  // One count at the start and one after the first wait; the third lies behind the deactivation.
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(engine.running_routines(), 0u);

  // The same from inside an until() condition, while the engine is checking it.
  object.set_active(true);
  bool resumed = false;
  host.start_routine([](Fixture& f, bool& r) -> Routine {
    auto hide = [&f] {
      f.object.set_active(false);  // stops the routine whose condition this is
      return true;
    };
    // The condition reports true, but it has also stopped its own routine, and the stop must win.
    co_await until(hide);
    r = true;
  }(*this, resumed));
  engine.run(3);
  EXPECT_FALSE(resumed);
  EXPECT_EQ(engine.running_routines(), 0u);
}

}  // namespace
}  // namespace gr

namespace gr {
namespace {

// A named condition that owns heap memory is copied into the wait and freed exactly once.
TEST(RoutineTemporaries, ANamedConditionIsFreedOnce) {
  Engine engine;
  auto& host = engine.create_object("H").add_component<Host>();
  // The use count of this pointer tells how many copies of the conditions and parameters are still
  // alive.
  auto owned = std::make_shared<int>(7);
  bool flag = false;
  host.start_routine([](std::shared_ptr<int> held, bool& f) -> Routine {
    auto first = [held, &f] { return *held == 7 && f; };
    co_await until(first);
    auto second = [held] { return *held == 7; };
    co_await until(second);
  }(owned, flag));
  engine.run(3);
  EXPECT_EQ(owned.use_count(), 4);  // ours, the routine's parameter, `first`, the wait's copy
  // Releases the first wait; the second condition holds from the outset, so three frames are
  // enough to finish.
  flag = true;
  engine.run(3);
  EXPECT_EQ(engine.running_routines(), 0u);
  // Once the routine is gone, each copy must have been released exactly once, which leaves only
  // the test's own.
  EXPECT_EQ(owned.use_count(), 1);
}

}  // namespace
}  // namespace gr
