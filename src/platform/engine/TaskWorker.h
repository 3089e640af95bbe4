#pragma once
// A long-lived worker thread of one owner: it runs the tasks it is sent, one at a time and in the
// order they were sent, and hands what they make back to the main thread with `post`.
//
//   worker_ = std::make_unique<TaskWorker>("video-decode", ThreadPriority::Normal, 8,
//                                          TaskWorker::Owner{&engine(), ref()});
//   worker_->send([source, w = worker_.get()] {            // on the worker thread
//     Picture p = source->next();
//     w->post([this, p = std::move(p)]() mutable { show(std::move(p)); });  // main thread
//   });
//
// Posts run on the main thread through the engine's queue (frame phase 9, `Engine::post_for`):
// only while the owning component is there and the worker lives. The owner may also run them
// sooner, from its own main-thread code, with `run_posts` (and wait there for one it needs this
// frame: a video on the fixed step waits for its next picture). Posts run in the order they were
// made, each once.
//
// `capacity` bounds the tasks waiting to start: `send` blocks while that many wait, which is the
// back-pressure a producer needs when it must never drop work (a recorder whose encoder is slower
// than its frames). A worker without an owner posts nothing (`post` is a logic error); its results
// go back the way its user awaits them (a background job that calls `wait_idle`, say).
//
// This and BackgroundJob are the only ways work leaves the main thread; both run on a
// WorkerThread. Destroying the worker drops the tasks not yet started and the posts not yet run,
// tells the running task (`stopping()`), and waits for it: a task must not wait for the main
// thread, and must capture only what it may use on another thread (what it owns, or what its
// owner keeps alive until the worker is gone).
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Value.h"
#include "platform/engine/WorkerThread.h"

namespace gr {

class Engine;

class TaskWorker {
 public:
  struct Owner {
    Engine* engine = nullptr;
    ComponentRef component;
  };

  TaskWorker(std::string name, ThreadPriority priority, std::size_t capacity, Owner owner);
  // A worker without an owner (it posts nothing).
  TaskWorker(std::string name, ThreadPriority priority, std::size_t capacity);
  ~TaskWorker();
  TaskWorker(const TaskWorker&) = delete;
  TaskWorker& operator=(const TaskWorker&) = delete;

  // Queues `task` for the worker thread; blocks while `capacity` tasks wait to start.
  void send(std::function<void()> task);
  // Blocks until every task sent so far has run.
  void wait_idle();
  // True once the worker is being destroyed: a long task may give up early.
  bool stopping() const;

  // From a task: `task` runs on the main thread (see above). Throws std::logic_error on a worker
  // without an owner.
  void post(std::function<void()> task);
  // Main thread, from the owner's code: runs the posts that have arrived. With `until`, goes on
  // waiting for posts (at most `seconds` of wall time) until it holds; returns whether it does.
  bool run_posts(const std::function<bool()>& until = {}, double seconds = 0);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
  Owner owner_;
  std::unique_ptr<WorkerThread> thread_;
};

}  // namespace gr
