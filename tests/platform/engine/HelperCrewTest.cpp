#include "platform/engine/HelperCrew.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace gr {
namespace {

// Helpers take numbered tasks from one list under the crew's lock and do them without it; the
// owner waits for each result in order. Every task is done exactly once, by several helpers.
TEST(HelperCrew, HelpersShareOneListAndTheOwnerWaitsForResultsInOrder) {
  constexpr int kTasks = 200;
  int next = 0;
  std::vector<int> results(kTasks, -1);
  HelperCrew crew("crew-test", ThreadPriority::Normal);
  crew.start(3, [&] {
    HelperCrew::Hold hold = crew.hold();
    while (!crew.stopping() && next < kTasks) {
      const int task = next++;
      const int result = hold.unlocked([&] { return task * task; });
      results[static_cast<std::size_t>(task)] = result;
      hold.changed();
    }
  });
  HelperCrew::Hold hold = crew.hold();
  for (int i = 0; i < kTasks; ++i) {
    while (results[static_cast<std::size_t>(i)] < 0) hold.wait();
    EXPECT_EQ(results[static_cast<std::size_t>(i)], i * i);
  }
}

// Stopping wakes helpers that wait for work that never comes, runs the wake-up for other waits and
// joins them; a helper whose work throws still gives the lock back.
TEST(HelperCrew, StopWakesWaitingHelpersAndUnlockedWorkThatThrowsRelocks) {
  int waiting = 0, thrown = 0;
  bool woken_other = false;
  {
    HelperCrew crew("crew-test", ThreadPriority::Normal);
    crew.start(2, [&] {
      HelperCrew::Hold hold = crew.hold();
      try {
        hold.unlocked([] { throw std::runtime_error("no"); });
      } catch (const std::runtime_error&) {
        ++thrown;  // under the lock again
      }
      ++waiting;
      hold.changed();
      while (!crew.stopping()) hold.wait();
    });
    {
      HelperCrew::Hold hold = crew.hold();
      while (waiting < 2) hold.wait();
    }
    crew.stop([&] { woken_other = true; });
  }
  EXPECT_EQ(thrown, 2);
  EXPECT_TRUE(woken_other);
}

}  // namespace
}  // namespace gr
