#include "platform/engine/TaskWorker.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace gr {

// What the worker thread, the main thread and the engine's queued posts share.
struct TaskWorker::Shared {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::function<void()>> inbox;
  std::deque<std::function<void()>> outbox;
  std::size_t capacity = 1;
  bool running = false;   // a task is being run
  bool stopping = false;  // the worker is being destroyed: no more tasks start, no post runs
  std::string name;

  // Main thread: runs the posts that have arrived, in order.
  void run_outbox() {
    for (;;) {
      std::function<void()> post;
      {
        std::lock_guard lock(mutex);
        if (stopping || outbox.empty()) return;
        post = std::move(outbox.front());
        outbox.pop_front();
      }
      post();
    }
  }

  void loop() {
    for (;;) {
      std::function<void()> task;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return stopping || !inbox.empty(); });
        if (stopping) return;
        task = std::move(inbox.front());
        inbox.pop_front();
        running = true;
      }
      changed.notify_all();  // room in the inbox
      try {
        task();
      } catch (const std::exception& e) {
        Log::error("Worker " + name + ": a task stopped on an error: " + e.what());
      }
      task = nullptr;  // what it captured goes here, on this thread
      {
        std::lock_guard lock(mutex);
        running = false;
      }
      changed.notify_all();
    }
  }
};

TaskWorker::TaskWorker(std::string name, ThreadPriority priority, std::size_t capacity, Owner owner)
    : shared_(std::make_shared<Shared>()), owner_(owner) {
  shared_->capacity = capacity > 0 ? capacity : 1;
  shared_->name = name;
  thread_ = std::make_unique<WorkerThread>(std::move(name), priority, [shared = shared_] { shared->loop(); });
}

TaskWorker::TaskWorker(std::string name, ThreadPriority priority, std::size_t capacity)
    : TaskWorker(std::move(name), priority, capacity, Owner{}) {}

TaskWorker::~TaskWorker() {
  std::deque<std::function<void()>> dropped_tasks, dropped_posts;
  {
    std::lock_guard lock(shared_->mutex);
    shared_->stopping = true;
    dropped_tasks.swap(shared_->inbox);
    dropped_posts.swap(shared_->outbox);
  }
  shared_->changed.notify_all();
  thread_.reset();  // waits for the running task
}

void TaskWorker::send(std::function<void()> task) {
  {
    std::unique_lock lock(shared_->mutex);
    shared_->changed.wait(lock, [this] { return shared_->stopping || shared_->inbox.size() < shared_->capacity; });
    if (shared_->stopping) return;
    shared_->inbox.push_back(std::move(task));
  }
  shared_->changed.notify_all();
}

void TaskWorker::wait_idle() {
  std::unique_lock lock(shared_->mutex);
  shared_->changed.wait(lock, [this] { return shared_->stopping || (shared_->inbox.empty() && !shared_->running); });
}

bool TaskWorker::stopping() const {
  std::lock_guard lock(shared_->mutex);
  return shared_->stopping;
}

void TaskWorker::post(std::function<void()> task) {
  if (!owner_.engine) throw std::logic_error("TaskWorker " + shared_->name + " has no owner to post to");
  {
    std::lock_guard lock(shared_->mutex);
    if (shared_->stopping) return;
    shared_->outbox.push_back(std::move(task));
  }
  shared_->changed.notify_all();
  // Each post also queues a turn of the outbox for the engine's queue: whichever runs first runs
  // every post that has arrived, the others find nothing to do.
  owner_.engine->post_for(owner_.component, [weak = std::weak_ptr<Shared>(shared_)] {
    if (auto shared = weak.lock()) shared->run_outbox();
  });
}

bool TaskWorker::run_posts(const std::function<bool()>& until, double seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                              std::chrono::duration<double>(seconds > 0 ? seconds : 0));
  for (;;) {
    shared_->run_outbox();
    if (!until || until()) return !until || until();
    std::unique_lock lock(shared_->mutex);
    const bool arrived = shared_->changed.wait_until(lock, deadline, [this] { return shared_->stopping || !shared_->outbox.empty(); });
    if (!arrived || shared_->stopping) {
      lock.unlock();
      shared_->run_outbox();
      return until();
    }
  }
}

}  // namespace gr
