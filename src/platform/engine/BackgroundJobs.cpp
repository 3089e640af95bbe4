/*
 * Runs each job on a worker thread of its own and keeps the thread together with a shared done
 * flag that the job sets as it ends. The mutex guards the list alone; joins happen outside it,
 * both when start() clears out ended threads and in wait_all().
 */
#include "platform/engine/BackgroundJobs.h"

#include <algorithm>

#include "platform/engine/WorkerThread.h"

namespace gr {

BackgroundJobs::BackgroundJobs() = default;

BackgroundJobs::~BackgroundJobs() { wait_all(); }

void BackgroundJobs::start(std::string name, std::function<void()> work) {
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::vector<Job> finished;
  // Declared after `finished`, so the lock is released first and the ended threads are destroyed
  // without holding up other callers.
  std::lock_guard lock(mutex_);
  // Threads that are done are joined here (at once: they have returned), outside the hot path.
  auto first_done = std::stable_partition(jobs_.begin(), jobs_.end(), [](const Job& j) { return !j.done->load(); });
  std::move(first_done, jobs_.end(), std::back_inserter(finished));
  jobs_.erase(first_done, jobs_.end());
  jobs_.push_back({std::make_unique<WorkerThread>(std::move(name), ThreadPriority::BelowNormal,
                                                  [done, work = std::move(work)] {
                                                    // The flag is set even when the work throws
                                                    // (WorkerThread logs the exception).
                                                    struct SetDone {
                                                      std::atomic<bool>& flag;
                                                      ~SetDone() { flag = true; }
                                                    } set_done{*done};
                                                    work();
                                                  }),
                   done});
}

std::size_t BackgroundJobs::running() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(
      std::count_if(jobs_.begin(), jobs_.end(), [](const Job& j) { return !j.done->load(); }));
}

void BackgroundJobs::wait_all() {
  std::vector<Job> jobs;
  {
    std::lock_guard lock(mutex_);
    jobs.swap(jobs_);
  }
  // Joined without the lock, so start() and running() do not block meanwhile; a job started during
  // the wait goes into the emptied list and is not waited for here.
  for (Job& job : jobs) job.thread->join();
}

}  // namespace gr
