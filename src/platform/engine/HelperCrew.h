#pragma once
// A few helper threads that work with their owner's thread on one shared state under one lock: the
// GIF worker's encoding helpers, which take tasks from a common list while the owner writes the
// results in order.
//
//   HelperCrew crew("gif-3", priority);
//   crew.start(4, [&] {
//     HelperCrew::Hold hold = crew.hold();          // the lock
//     while (!crew.stopping()) {
//       if (auto task = take(state)) {             // under the lock
//         hold.unlocked([&] { run(task); });       // long work without it
//         publish(state, task);
//         hold.changed();                          // wakes every waiter
//       } else {
//         hold.wait();                             // until a holder says something changed
//       }
//     }
//   });
//
// Each helper is a WorkerThread (named "<name>-1", "<name>-2", ...). `stop` (also run by the
// destructor) marks the crew stopping, wakes every waiter, runs the given wake-up for waits the
// crew does not own (a helper blocked on a frame being read), and joins the helpers; `stopping()`
// is read under the lock.
//
// Dangers: the helpers must return once `stopping()` is true (or their work is done), or `stop`
// waits for ever. The shared state must outlive the crew: declare the crew after it.
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/WorkerThread.h"

namespace gr {

class HelperCrew {
 public:
  class Hold {
   public:
    // Lets the lock go until a holder reports a change (or the crew stops), then takes it again.
    void wait() { crew_->changed_.wait(lock_); }
    // Runs `work` without the lock and takes it again afterwards, also when `work` throws.
    template <class F>
    decltype(auto) unlocked(F&& work) {
      struct Relock {
        std::unique_lock<std::mutex>& lock;
        ~Relock() { lock.lock(); }
      };
      lock_.unlock();
      Relock relock{lock_};
      return std::forward<F>(work)();
    }
    // Wakes every waiter: call after changing the shared state.
    void changed() { crew_->changed_.notify_all(); }

   private:
    friend class HelperCrew;
    explicit Hold(HelperCrew& crew) : crew_(&crew), lock_(crew.mutex_) {}
    HelperCrew* crew_;
    std::unique_lock<std::mutex> lock_;
  };

  HelperCrew(std::string name, ThreadPriority priority) : name_(std::move(name)), priority_(priority) {}
  ~HelperCrew() { stop(); }
  HelperCrew(const HelperCrew&) = delete;
  HelperCrew& operator=(const HelperCrew&) = delete;

  // Starts `count` helpers, each running `body` once.
  void start(std::size_t count, const std::function<void()>& body) {
    for (std::size_t k = 0; k < count; ++k)
      helpers_.push_back(std::make_unique<WorkerThread>(name_ + "-" + std::to_string(k + 1), priority_, body));
  }
  // The shared lock, held until the Hold goes.
  Hold hold() { return Hold(*this); }
  // True once `stop` began; read it while holding the lock.
  bool stopping() const { return stopping_; }
  // Marks the crew stopping, wakes the waiters (and, with `wake_others`, waits of other kinds) and
  // joins the helpers. Call it without holding the lock.
  void stop(const std::function<void()>& wake_others = {}) {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    if (wake_others) wake_others();
    helpers_.clear();
  }

 private:
  std::string name_;
  ThreadPriority priority_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopping_ = false;
  std::vector<std::unique_ptr<WorkerThread>> helpers_;
};

}  // namespace gr
