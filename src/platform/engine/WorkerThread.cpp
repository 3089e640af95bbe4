#include "platform/engine/WorkerThread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>

#include "platform/engine/Log.h"

namespace gr {

WorkerThread::WorkerThread(std::string name, ThreadPriority priority, std::function<void()> body)
    : name_(std::move(name)), priority_(priority), body_(std::move(body)) {
  // The thread is started last, once every member it reads is in place.
  thread_ = std::thread([this] { run(); });
}

WorkerThread::~WorkerThread() { join(); }

void WorkerThread::join() {
  if (thread_.joinable()) thread_.join();
}

unsigned WorkerThread::hardware_threads() {
  // The processors this process may run on (taskset, a container's cpuset), not all the machine
  // has: more busy threads than those only take turns.
  unsigned usable = std::max(1u, std::thread::hardware_concurrency());
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) usable = static_cast<unsigned>(std::max(1, CPU_COUNT(&allowed)));
  const unsigned asked = threads_asked();
  return asked ? std::min(asked, usable) : usable;
}

unsigned WorkerThread::threads_asked() {
  const char* text = std::getenv(kThreadsVariable);
  if (!text || !*text) return 0;
  char* end = nullptr;
  const unsigned long n = std::strtoul(text, &end, 10);
  return *end == '\0' && n >= 1 && n <= 4096 ? static_cast<unsigned>(n) : 0;  // anything else: not asked
}

int WorkerThread::nice_offset(ThreadPriority priority) {
  switch (priority) {
    case ThreadPriority::Lowest: return 10;
    case ThreadPriority::BelowNormal: return 5;
    case ThreadPriority::Normal: return 0;
    case ThreadPriority::AboveNormal: return -5;
    case ThreadPriority::Highest: return -10;
  }
  return 0;
}

void WorkerThread::run() {
  // Linux keeps 15 characters of a thread name; a longer one makes the call fail.
  pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());

  // The nice value is per thread on Linux, so the id of this thread (not the process) is the target.
  // getpriority may legitimately return -1, so errno tells a failure apart.
  const id_t tid = static_cast<id_t>(gettid());
  errno = 0;
  int nice = getpriority(PRIO_PROCESS, tid);
  if (errno != 0) nice = 0;
  const int wanted = std::clamp(nice + nice_offset(priority_), -20, 19);
  if (wanted != nice && setpriority(PRIO_PROCESS, tid, wanted) == 0) nice = wanted;
  applied_nice_ = nice;

  try {
    body_();
  } catch (const std::exception& e) {
    Log::error("Thread " + name_ + " stopped on an error: " + e.what());
  } catch (...) {
    Log::error("Thread " + name_ + " stopped on an unknown error.");
  }
}

}  // namespace gr
