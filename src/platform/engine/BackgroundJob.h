#pragma once
// Work off the main thread, one way: a routine awaits a job that runs on a background thread and
// goes on, on the main thread, with the job's result.
//
//   Routine Exporter::finish_file() {
//     auto finish = [recorder = std::move(recorder_)] { return recorder->finish(); };
//     Result<std::string> path = co_await background("mp4-finish", finish);
//     // main thread again: the board, the scene and this component may be touched
//   }
//
// The job runs on a `WorkerThread` of its own (the engine keeps it and waits for it when it shuts
// down). Its result is handed back through the main-thread queue (frame phase 9) and resumes the
// routine there. When the routine is gone by then — its owner (a component or a graph action)
// destroyed or being destroyed this frame, its object deactivated, the routine stopped — the result
// is dropped: nothing after the co_await runs, and the result is destroyed with the job. An
// exception that leaves the job is rethrown at the co_await, where it ends the routine with the
// error in the log like any other step.
//
// For notifications that do not come back into a routine (progress of a long job, say), a thread
// calls `Engine::post_for(owner, task)`: the task runs on the main thread only if `owner` (a
// component, or a platform object held by a shared_ptr) is still there. A long-lived worker (a
// `WorkerThread` serving a queue, such as the GIF worker or the thumbnailer's) hands every result
// back that way.
//
// A long-lived worker that serves many requests on one `WorkerThread` (the web client's transfer
// thread) makes its requests awaitable the same way: its awaiter takes the routine's wait with
// `detail::await_completion` and calls the function it returns on the main thread once the request
// has ended (from the task the worker posted). The routine resumes, or its result is dropped,
// exactly as for a background job (WebRequest::finished() is one).
//
// Dangers: the job runs on another thread while the main thread goes on. It may use only what it
// owns (capture by value or move; never `this`, a component, the board or a scene object), and it
// must not wait for the main thread: the engine waits for every running job when it is destroyed.
// As with `until`, name the job before the co_await (GCC 12 destroys a lambda written inside a
// co_await expression twice); `background` takes the named job over (moves from it).
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/engine/Routine.h"

namespace gr {

namespace detail {
// Registers the routine's wait for the job and starts `work` on a background thread; when `work`
// returns, the routine is resumed on the main thread (or the result dropped, see above).
void await_job(RoutineState* state, std::coroutine_handle<> h, std::string name, std::function<void()> work);
// Registers the routine's wait for work done elsewhere and returns what ends it: call that on the
// main thread (not from inside a routine step of the same routine) when the work is done; it
// resumes the routine there and then, or does nothing when the routine or its owner is gone. The
// first call counts; later ones do nothing.
std::function<void()> await_completion(RoutineState* state, std::coroutine_handle<> h);
}  // namespace detail

template <class R>
class [[nodiscard]] JobAwaiter {
 public:
  template <class F>
  JobAwaiter(std::string name, F&& job)
      : name_(std::move(name)), job_(std::make_shared<std::decay_t<F>>(std::forward<F>(job))), run_(&run<std::decay_t<F>>) {}

  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) {
    // The job keeps its own reference to the slot until it has stored the result; the coroutine
    // frame keeps the other. Whichever lets go last frees the result.
    detail::await_job(h.promise().state, h, std::move(name_),
                      [slot = slot_, job = std::move(job_), run = run_]() mutable {
                        run(*slot, job);
                        job.reset();   // what the job captured goes here, on its own thread
                        slot.reset();  // a result nobody awaits any more goes with it
                      });
  }
  R await_resume() {
    if (slot_->error) std::rethrow_exception(slot_->error);
    if constexpr (!std::is_void_v<R>) return std::move(*slot_->value);
  }

 private:
  struct Slot {
    std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> value{};
    std::exception_ptr error;
  };
  template <class F>
  static void run(Slot& slot, std::shared_ptr<void>& job) {
    try {
      F& f = *static_cast<F*>(job.get());
      if constexpr (std::is_void_v<R>) {
        f();
        slot.value = true;
      } else {
        slot.value.emplace(f());
      }
    } catch (...) {
      slot.error = std::current_exception();
    }
  }

  std::string name_;
  std::shared_ptr<void> job_;
  void (*run_)(Slot&, std::shared_ptr<void>&);
  std::shared_ptr<Slot> slot_ = std::make_shared<Slot>();
};

// Runs `job` (named: see the danger above) on a background thread named `name` (at most 15
// characters show in the system's thread list); `co_await` it from a routine for its result.
template <class F>
auto background(std::string name, F&& job) {
  static_assert(std::is_lvalue_reference_v<F>,
                "name the job before co_await: GCC 12 destroys a lambda written inside a co_await "
                "expression twice (auto job = [...] { ... }; co_await background(\"name\", job);)");
  using R = std::invoke_result_t<std::remove_reference_t<F>&>;
  return JobAwaiter<R>(std::move(name), std::move(job));
}

}  // namespace gr
