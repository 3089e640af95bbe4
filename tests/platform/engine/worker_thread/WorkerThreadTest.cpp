#include "platform/engine/WorkerThread.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>

#include "platform/engine/Log.h"

namespace gr {
namespace {

// -1 is a valid nice value as well as getpriority's error result, so errno is cleared first and
// tells the two apart. A failure reads as 0.
int NiceOf(pid_t tid) {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  return errno == 0 ? nice : 0;
}

std::string OwnName() {
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  return name;
}

// A lower priority raises the nice value of the worker's thread only; the creating thread keeps
// its own.
TEST(WorkerThread, LowerPrioritiesRaiseTheThreadsNiceValueOnly) {
  const int base = NiceOf(gettid());
  struct Case {
    ThreadPriority priority;
    int offset;
  };
  const Case cases[] = {{ThreadPriority::BelowNormal, 5}, {ThreadPriority::Lowest, 10},
                        {ThreadPriority::Normal, 0}};
  for (const auto& c : cases) {
    // -100 lies outside the nice range, so a body that never ran cannot pass.
    std::atomic<int> seen{-100};
    WorkerThread thread("nice-test", c.priority, [&] { seen = NiceOf(gettid()); });
    thread.join();
    // Linux caps nice at 19: from a base of 12, Lowest gives 19, not 22.
    EXPECT_EQ(seen.load(), std::min(base + c.offset, 19));
    EXPECT_EQ(thread.applied_nice(), seen.load());
  }
  EXPECT_EQ(NiceOf(gettid()), base);
  // These offsets are checked as numbers only, since a lower nice value usually needs extra
  // rights.
  EXPECT_EQ(WorkerThread::nice_offset(ThreadPriority::AboveNormal), -5);
  EXPECT_EQ(WorkerThread::nice_offset(ThreadPriority::Highest), -10);
}

TEST(WorkerThread, NamesTheThreadCutToFifteenCharacters) {
  std::string short_name, long_name;
  {
    WorkerThread a("gif-worker-7", ThreadPriority::Normal, [&] { short_name = OwnName(); });
    WorkerThread b("a-name-longer-than-fifteen", ThreadPriority::Normal, [&] { long_name = OwnName(); });
  }  // both joined here
  EXPECT_EQ(short_name, "gif-worker-7");
  EXPECT_EQ(long_name, "a-name-longer-t");
}

TEST(WorkerThread, AnExceptionInTheBodyIsLoggedNotFatal) {
  LogCapture log;
  {
    WorkerThread thread("thrower", ThreadPriority::Normal,
                        [] { throw std::runtime_error("disk on fire"); });
  }
  EXPECT_TRUE(log.contains(LogLevel::Error, "Thread thrower stopped on an error: disk on fire"));
}

TEST(WorkerThread, JoinWaitsAndMayBeRepeated) {
  std::atomic<bool> ran{false};
  WorkerThread thread("joiner", ThreadPriority::Normal, [&] { ran = true; });
  thread.join();
  EXPECT_TRUE(ran.load());
  thread.join();
  EXPECT_GE(WorkerThread::hardware_threads(), 1u);
}

// `taskset -c 5 glyphreel record --gif` ran three encoding threads on its one processor.
TEST(WorkerThread, HardwareThreadsAreTheProcessorsThisProcessMayUse) {
  cpu_set_t before;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  // Processor 0 may not be in the allowed set, so the first permitted one is used.
  int first = 0;
  while (!CPU_ISSET(first, &before)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned restricted = WorkerThread::hardware_threads();
  ASSERT_EQ(sched_setaffinity(0, sizeof before, &before), 0);
  EXPECT_EQ(restricted, 1u);
  EXPECT_EQ(WorkerThread::hardware_threads(), static_cast<unsigned>(CPU_COUNT(&before)));
}

// A process given a share of the processors (a row of a batch) sizes its thread pools by it, never
// above the processors it has; a share that is no whole number from 1 is no share.
TEST(WorkerThread, AShareOfTheProcessorsGivenInTheEnvironmentBoundsTheThreads) {
  const unsigned all = WorkerThread::hardware_threads();
  const struct {
    const char* value;
    unsigned asked, threads;
  } cases[] = {{"1", 1, 1}, {"100000", 0, all}, {"0", 0, all}, {"2x", 0, all}, {"", 0, all}, {"-1", 0, all}};
  for (const auto& c : cases) {
    ::setenv(WorkerThread::kThreadsVariable, c.value, 1);
    EXPECT_EQ(WorkerThread::threads_asked(), c.asked) << c.value;
    EXPECT_EQ(WorkerThread::hardware_threads(), c.threads) << c.value;
  }
  ::setenv(WorkerThread::kThreadsVariable, std::to_string(all + 5).c_str(), 1);
  EXPECT_EQ(WorkerThread::hardware_threads(), all) << "more than the processors it may use";
  ::unsetenv(WorkerThread::kThreadsVariable);
  EXPECT_EQ(WorkerThread::threads_asked(), 0u);
}

}  // namespace
}  // namespace gr
