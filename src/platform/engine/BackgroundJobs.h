#pragma once
// The engine's keeper of background jobs: each job runs once on a `WorkerThread` of its own, at
// below-normal priority so the frame loop keeps the cores it needs. Finished threads are joined
// when the next job starts; `wait_all` (and the destructor) wait for those still running.
//
// Routines do not use this directly: they `co_await background(...)` (BackgroundJob.h), which
// brings the result back to the main thread.
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace gr {

class WorkerThread;

class BackgroundJobs {
 public:
  BackgroundJobs();
  ~BackgroundJobs();
  BackgroundJobs(const BackgroundJobs&) = delete;
  BackgroundJobs& operator=(const BackgroundJobs&) = delete;

  // Starts `work` on a new thread named `name`. Any thread.
  void start(std::string name, std::function<void()> work);
  // Jobs that have not returned yet.
  std::size_t running() const;
  // Waits until every job started so far has returned.
  void wait_all();

 private:
  struct Job {
    std::unique_ptr<WorkerThread> thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  mutable std::mutex mutex_;
  std::vector<Job> jobs_;
};

}  // namespace gr
