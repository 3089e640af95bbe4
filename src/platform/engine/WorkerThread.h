#pragma once
// A named background thread started at a scheduling priority; joined when the owner lets go.
//
// This is the one place that creates threads for the system's background work (GIF encoding and
// its helpers). The body runs once; the destructor waits for it, so an owner that is destroyed while
// its thread still works blocks until the body returns — the body must not wait for its owner.
//
// Priority on Linux: a thread's nice value is its own attribute there, so `setpriority` with the
// thread's id changes that thread alone. A new thread inherits the nice value of the thread that
// created it; `BelowNormal` and `Lowest` raise it (lower priority) by 5 and 10, `AboveNormal` and
// `Highest` lower it by 5 and 10. Lowering the nice value needs the right to do so (CAP_SYS_NICE or
// an RLIMIT_NICE allowance); without it the thread runs at the inherited value and `AppliedNice`
// tells what it got. Names are cut to the 15 characters that Linux keeps.
//
// Dangers: an exception that leaves the body would end the process; the body is run inside a
// catch-all that logs the exception's message at error level instead.
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace gr {

enum class ThreadPriority { Lowest, BelowNormal, Normal, AboveNormal, Highest };

class WorkerThread {
 public:
  // Starts `body` on a new thread at once.
  WorkerThread(std::string name, ThreadPriority priority, std::function<void()> body);
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Waits until the body has returned (does nothing when called again).
  void join();

  const std::string& name() const { return name_; }
  ThreadPriority priority() const { return priority_; }
  // The nice value the thread ran with (valid once the body has started; 0 before).
  int applied_nice() const { return applied_nice_.load(); }

  // The number of threads the hardware runs at once for this process: the processors it may run
  // on (at least 1), or fewer when the process was given a share of them (threads_asked).
  static unsigned hardware_threads();
  // The processors' share this process was given by whoever started it: GLYPHREEL_THREADS in its
  // environment (a batch running several rows at once gives each row its part, so that each
  // row's encoders start that many threads, not one a processor each); 0 when none was given.
  static unsigned threads_asked();
  static constexpr const char* kThreadsVariable = "GLYPHREEL_THREADS";
  // The nice-value change that `priority` asks for (positive = lower priority).
  static int nice_offset(ThreadPriority priority);

 private:
  void run();

  std::string name_;
  ThreadPriority priority_;
  std::function<void()> body_;
  std::atomic<int> applied_nice_{0};
  std::thread thread_;
};

}  // namespace gr
