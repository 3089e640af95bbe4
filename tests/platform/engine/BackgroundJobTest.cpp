#include "platform/engine/BackgroundJob.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

#include "platform/engine/BackgroundJobs.h"
#include "platform/engine/Engine.h"

namespace gr {
namespace {

struct Host : Component {};

// Counts the results alive, so a test sees that a dropped result is freed.
struct Counted {
  static inline std::atomic<int> alive{0};
  int value = 0;
  explicit Counted(int v) : value(v) { ++alive; }
  Counted(Counted&& other) noexcept : value(other.value) { ++alive; }
  Counted(const Counted&) = delete;
  ~Counted() { --alive; }
};

struct BackgroundJobTest : ::testing::Test {
  Engine engine;
  GameObject& object = engine.create_object("Host");
  Host& host = object.add_component<Host>();

  // Steps frames until the jobs have ended and the queue has had a frame to hand their results
  // back (bounded: a few seconds of real time).
  void settle() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (engine.background_jobs().running() > 0 && std::chrono::steady_clock::now() < limit) {
      engine.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    engine.step();
  }
};

TEST_F(BackgroundJobTest, TheRoutineGoesOnOnTheMainThreadWithTheJobsResult) {
  const auto main_thread = std::this_thread::get_id();
  std::thread::id job_thread;
  std::thread::id resumed_on;
  int received = 0;
  host.start_routine([](std::thread::id& job_thread, std::thread::id& resumed_on, int& received) -> Routine {
    auto job = [&job_thread] {
      job_thread = std::this_thread::get_id();
      return std::make_unique<int>(42);  // a move-only result
    };
    std::unique_ptr<int> result = co_await background("answer", job);
    resumed_on = std::this_thread::get_id();
    received = *result;
  }(job_thread, resumed_on, received));
  settle();
  EXPECT_EQ(received, 42);
  EXPECT_EQ(resumed_on, main_thread);
  EXPECT_NE(job_thread, main_thread);
  EXPECT_EQ(engine.running_routines(), 0u);
}

// The owner is destroyed while its job still runs: when the job ends, the part of the routine after
// the co_await never runs and the result is freed.
TEST_F(BackgroundJobTest, AResultForADestroyedComponentIsDroppedNotRun) {
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  bool continued = false;
  host.start_routine([](std::shared_future<void> gate, bool& continued) -> Routine {
    auto job = [gate] {
      gate.wait();
      return Counted(7);
    };
    Counted result = co_await background("gated", job);
    continued = true;
  }(gate, continued));
  engine.destroy(object);
  engine.step();  // the object goes
  release.set_value();
  settle();
  EXPECT_FALSE(continued);
  EXPECT_EQ(Counted::alive, 0);
}

// The result is already in the queue when the owner is destroyed: in that frame the queue comes
// before the destroys, and the result must not reach the routine all the same.
TEST_F(BackgroundJobTest, AResultQueuedInTheFrameItsOwnerIsDestroyedIsDropped) {
  std::atomic<bool> job_done{false};
  bool continued = false;
  host.start_routine([](std::atomic<bool>& job_done, bool& continued) -> Routine {
    auto job = [&job_done] {
      job_done = true;
      return Counted(3);
    };
    Counted result = co_await background("quick", job);
    continued = true;
  }(job_done, continued));
  while (engine.background_jobs().running() > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(job_done);
  engine.destroy(host);
  engine.step();
  engine.step();
  EXPECT_FALSE(continued);
  EXPECT_EQ(Counted::alive, 0);
}

// A graph action's routines are stopped when its state is left; a routine stopped while its job
// runs never sees the result either.
TEST_F(BackgroundJobTest, AResultForAStoppedRoutineIsDropped) {
  std::promise<void> release;
  std::shared_future<void> gate = release.get_future().share();
  bool continued = false;
  const RoutineId id = host.start_routine([](std::shared_future<void> gate, bool& continued) -> Routine {
    auto job = [gate] {
      gate.wait();
      return Counted(5);
    };
    Counted result = co_await background("stopped", job);
    continued = true;
  }(gate, continued));
  engine.step();
  engine.stop_routine(id);
  release.set_value();
  settle();
  EXPECT_FALSE(continued);
  EXPECT_EQ(Counted::alive, 0);
  EXPECT_EQ(engine.running_routines(), 0u);
}

TEST_F(BackgroundJobTest, AJobThatThrowsEndsTheRoutineWithTheErrorInTheLog) {
  LogCapture log;
  bool continued = false;
  host.start_routine([](bool& continued) -> Routine {
    auto job = []() -> int { throw std::runtime_error("the disk is full"); };
    (void)co_await background("failing", job);
    continued = true;
  }(continued));
  settle();
  EXPECT_FALSE(continued);
  EXPECT_TRUE(log.contains(LogLevel::Error, "the disk is full"));
  EXPECT_EQ(engine.running_routines(), 0u);
}

TEST_F(BackgroundJobTest, PostForRunsOnlyWhileTheOwnerIsThere) {
  int ran = 0;
  const ComponentRef owner = host.ref();
  engine.post_for(owner, [&ran] { ++ran; });
  engine.step();
  EXPECT_EQ(ran, 1);
  engine.post_for(owner, [&ran] { ++ran; });
  engine.destroy(host);  // pending this frame: already gone for the queue
  engine.step();
  engine.post_for(owner, [&ran] { ++ran; });  // gone for good
  engine.step();
  EXPECT_EQ(ran, 1);
}

TEST_F(BackgroundJobTest, PostForAnObjectRunsOnlyWhileItLivesAndHoldsItMeanwhile) {
  int ran = 0;
  auto owner = std::make_shared<int>(7);
  std::weak_ptr<int> seen;
  engine.post_for(owner, [&] { ran += *seen.lock(); });
  seen = owner;
  engine.step();
  EXPECT_EQ(ran, 7);
  engine.post_for(owner, [&ran] { ++ran; });
  owner.reset();  // gone before the queue reaches the task
  engine.step();
  EXPECT_EQ(ran, 7);
}

// A loop that only waits for a job sleeps until the job posts its result (or a frame's time has
// passed) instead of stepping frames as fast as the CPU allows.
TEST_F(BackgroundJobTest, WaitingForPostedWorkSleepsUntilAJobPostsOrTheTimeIsUp) {
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  EXPECT_FALSE(engine.wait_for_posted(0.05));
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(45));

  std::atomic<bool> done{false};
  engine.background_jobs().start("slow", [this, &done] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    engine.post([&done] { done = true; });
  });
  start = Clock::now();
  int frames = 0;
  while (!done && Clock::now() - start < std::chrono::seconds(10)) {
    engine.wait_for_posted(1.0 / 30);
    engine.step();
    ++frames;
  }
  EXPECT_TRUE(done);
  EXPECT_LE(frames, 20) << "about one frame a 1/30 s while waiting, not thousands";
  engine.post([] {});
  start = Clock::now();
  EXPECT_TRUE(engine.wait_for_posted(5)) << "a task already waiting ends the wait at once";
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
  engine.step();
}

}  // namespace
}  // namespace gr
