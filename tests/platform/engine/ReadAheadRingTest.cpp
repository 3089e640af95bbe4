#include "platform/engine/ReadAheadRing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

namespace gr {
namespace {

// Items come in order of their numbers whatever the slot count; the reader fills a slot only once it
// is given back, and reuses the items it made (the source sees the same few objects again).
TEST(ReadAheadRing, ItemsComeInOrderThroughReusedSlots) {
  for (std::size_t slots : {1u, 2u, 5u}) {
    int next = 0;
    std::set<const std::vector<int>*> seen;
    ReadAheadRing<std::vector<int>> ring(
        [&](std::vector<int>& item) {
          if (next == 40) return false;
          seen.insert(&item);
          item.assign(3, next++);
          return true;
        },
        slots, ThreadPriority::Normal, "ring-test");
    for (std::size_t i = 0; i < 40; ++i) {
      const std::vector<int>* item = ring.acquire(i);
      ASSERT_NE(item, nullptr) << i;
      EXPECT_EQ(*item, std::vector<int>(3, static_cast<int>(i)));
      ring.release(i);
    }
    EXPECT_EQ(ring.acquire(40), nullptr);
    EXPECT_EQ(ring.items_read(), 40u);
    EXPECT_EQ(seen.size(), slots) << slots << " slots";
  }
}

// A failing read is the failure of that item: the items before it are there, acquiring it rethrows,
// and later ones count as past the end.
TEST(ReadAheadRing, AFailedReadIsRethrownForItsItemOnly) {
  int next = 0;
  ReadAheadRing<int> ring(
      [&](int& item) {
        if (next == 3) throw std::runtime_error("the input broke at item 3");
        item = next++;
        return true;
      },
      4, ThreadPriority::Normal, "ring-test");
  for (std::size_t i = 0; i < 3; ++i) {
    ASSERT_NE(ring.acquire(i), nullptr);
    EXPECT_EQ(*ring.acquire(i), static_cast<int>(i));
  }
  EXPECT_THROW(ring.acquire(3), std::runtime_error);
  EXPECT_EQ(ring.acquire(4), nullptr);
}

// Cancelling wakes a taker that waits for an item the reader cannot fill (its only slot is held).
TEST(ReadAheadRing, CancelWakesAWaitingTaker) {
  std::atomic<bool> cancelled{false};
  ReadAheadRing<int> ring([](int& item) { item = 1; return true; }, 1, ThreadPriority::Normal, "ring-test");
  ASSERT_NE(ring.acquire(0), nullptr);  // and never released
  WorkerThread canceller("ring-cancel", ThreadPriority::Normal, [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    cancelled = true;
    ring.cancel();
  });
  EXPECT_EQ(ring.acquire(1), nullptr);
  EXPECT_TRUE(cancelled.load());
}

}  // namespace
}  // namespace gr
