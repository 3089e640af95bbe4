#include "platform/engine/TaskWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "platform/engine/Engine.h"

namespace gr {
namespace {

struct Host : Component {
  std::vector<int> seen;
};

struct TaskWorkerTest : ::testing::Test {
  Engine engine;
  GameObject& object = engine.create_object("Host");
  Host& host = object.add_component<Host>();
  TaskWorker::Owner owner{&engine, host.ref()};
};

// Tasks run one at a time, in the order sent, on a thread that is not the main thread; their
// posts run on the main thread in the frame's queue, in order.
TEST_F(TaskWorkerTest, TasksRunInOrderOffTheMainThreadAndPostsRunInOrderOnIt) {
  TaskWorker worker("test-worker", ThreadPriority::Normal, 4, owner);
  const auto main = std::this_thread::get_id();
  std::vector<int> order;  // written by the tasks only
  std::atomic<bool> off_main{true};
  for (int i = 0; i < 10; ++i) {
    auto task = [&, i] {
      off_main = off_main && std::this_thread::get_id() != main;
      order.push_back(i);
      worker.post([&host = host, i, main] {
        EXPECT_EQ(std::this_thread::get_id(), main);
        host.seen.push_back(i);
      });
    };
    worker.send(task);
  }
  worker.wait_idle();
  EXPECT_TRUE(off_main);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(host.seen.empty()) << "posts wait for the main thread";
  engine.step();
  EXPECT_EQ(host.seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  engine.step();
  EXPECT_EQ(host.seen.size(), 10u) << "each post runs once";
}

// A full inbox makes `send` wait: a producer is slowed down, never loses work.
TEST_F(TaskWorkerTest, SendWaitsWhileTheInboxIsFull) {
  TaskWorker worker("test-worker", ThreadPriority::Normal, 2, owner);
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> ran{0};
  auto blocking = [released, &ran] {
    released.wait();
    ++ran;
  };
  auto counting = [&ran] { ++ran; };
  worker.send(blocking);
  worker.send(counting);
  worker.send(counting);  // two wait now: the inbox is full
  std::atomic<bool> sent{false};
  std::thread producer([&] {
    worker.send(counting);
    sent = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(sent) << "send returned while the inbox was full";
  release.set_value();
  producer.join();
  worker.wait_idle();
  EXPECT_TRUE(sent);
  EXPECT_EQ(ran, 4);
}

// The owner runs posts sooner with run_posts, and waits there for one it needs; posts for an
// owner that is gone, and those of a worker that is gone, never run.
TEST_F(TaskWorkerTest, RunPostsRunsThemNowAndWaitsForOneWhilePostsOfAGoneOwnerOrWorkerAreDropped) {
  {
    TaskWorker worker("test-worker", ThreadPriority::Normal, 4, owner);
    auto late = [&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      worker.post([&host = host] { host.seen.push_back(1); });
    };
    worker.send(late);
    auto arrived = [&] { return !host.seen.empty(); };
    EXPECT_TRUE(worker.run_posts(arrived, 30));
    EXPECT_EQ(host.seen, std::vector<int>{1});
    engine.step();
    EXPECT_EQ(host.seen, std::vector<int>{1}) << "a post run early does not run again";
    EXPECT_FALSE(worker.run_posts([] { return false; }, 0.01)) << "nothing more comes";

    auto posting = [&] { worker.post([&host = host] { host.seen.push_back(2); }); };
    worker.send(posting);
    worker.wait_idle();
  }  // the worker goes before its post has run
  engine.step();
  EXPECT_EQ(host.seen, std::vector<int>{1});

  TaskWorker worker("test-worker", ThreadPriority::Normal, 4, owner);
  auto posting = [&] { worker.post([&host = host] { host.seen.push_back(3); }); };
  worker.send(posting);
  worker.wait_idle();
  bool ran = false;
  auto flag = [&ran] { ran = true; };
  auto other_post = [&] { worker.post(flag); };
  worker.send(other_post);
  worker.wait_idle();
  engine.destroy(host);  // being destroyed this frame: its posts are dropped
  engine.step();
  EXPECT_FALSE(ran);
}

// Destroying the worker drops the tasks that have not started (and what they hold) and waits for
// the running one, which sees stopping().
TEST_F(TaskWorkerTest, DestroyingDropsWaitingTasksAndTellsTheRunningOne) {
  auto held = std::make_shared<int>(7);
  std::weak_ptr<int> watch = held;
  std::atomic<bool> saw_stopping{false}, started{false}, second_ran{false};
  {
    TaskWorker worker("test-worker", ThreadPriority::Normal, 4);
    auto long_task = [&] {
      started = true;
      while (!worker.stopping()) std::this_thread::yield();
      saw_stopping = true;
    };
    worker.send(long_task);
    auto waiting = [&, held = std::move(held)] { second_ran = *held == 7; };
    worker.send(waiting);
    while (!started) std::this_thread::yield();
  }
  EXPECT_TRUE(saw_stopping);
  EXPECT_FALSE(second_ran);
  EXPECT_TRUE(watch.expired()) << "a dropped task frees what it held";
}

TEST(TaskWorker, AWorkerWithoutAnOwnerRefusesToPost) {
  TaskWorker worker("test-worker", ThreadPriority::Normal, 1);
  EXPECT_THROW(worker.post([] {}), std::logic_error);
}

}  // namespace
}  // namespace gr
