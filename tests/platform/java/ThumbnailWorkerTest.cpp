/*
 * Checks a worker that makes video thumbnails in the background, one at a time, and reports each
 * result to a callback. Requests are grouped by the address of their requester: a newer one
 * replaces the same requester's waiting one but leaves the one in progress alone. A gated maker
 * holds a thumbnail open so that a test can queue requests at a known moment, and the reports are
 * collected per requester. The tests read the collected data without locking, which is sound
 * because they do so after the worker is destroyed.
 */
#include "platform/java/desktop/ThumbnailWorker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "support/TempFolder.h"

namespace gr {
namespace {

// A maker that notes how many thumbnails are made at once and waits for the test to let each go.
struct GatedMaker {
  // Guards all the fields below; every change to the counters or the list is announced through the
  // one condition variable, for the maker and the test alike.
  std::mutex mutex;
  std::condition_variable changed;
  int in_progress = 0;
  int most_at_once = 0;
  // A count of permits and not a flag, so finish_one may be called several times ahead and none is
  // lost: three calls let three thumbnails through.
  int may_finish = 0;
  std::vector<std::string> made;

  // The returned function holds a pointer to this gate, so the gate must outlive the worker; the
  // tests declare it first.
  ThumbnailWorker::Maker maker() {
    return [this](const std::string& video, const std::filesystem::path&) {
      std::unique_lock lock(mutex);
      // The count is raised inside the comparison, so the new thumbnail is part of the peak.
      most_at_once = std::max(most_at_once, ++in_progress);
      changed.notify_all();
      changed.wait(lock, [this] { return may_finish > 0; });
      --may_finish;
      --in_progress;
      made.push_back(video);
      changed.notify_all();
      return Result<void>::success();
    };
  }
  void finish_one() {
    std::lock_guard lock(mutex);
    ++may_finish;
    changed.notify_all();
  }
  // Waits (bounded) until `count` thumbnails are in progress.
  bool wait_in_progress(int count) {
    std::unique_lock lock(mutex);
    // A worker that never gets there yields false after 10 seconds, so the test fails instead of
    // hanging.
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return in_progress == count; });
  }
  bool wait_made(std::size_t count) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return made.size() == count; });
  }
};

// Collects what the worker reports, keyed by requester. The lock is needed because a report may
// arrive on another thread than the test's.
struct Reports {
  std::mutex mutex;
  std::map<int, std::vector<std::string>> by_requester;
  ThumbnailWorker::Done to(int requester, std::string video) {
    return [this, requester, video](Result<std::filesystem::path> made) {
      std::lock_guard lock(mutex);
      // A success is noted as the video's name, a failure as "failed: " and the reason, so one
      // list shows both the outcomes and their order.
      by_requester[requester].push_back(made ? video : "failed: " + made.error());
    };
  }
};

TEST(ThumbnailWorker, ABurstIsMadeOneAtATimeAndOnlyEachRequestersLatestWaits) {
  testing::TempFolder tmp;
  GatedMaker gate;
  Reports reports;
  // Only the addresses of these variables matter to the worker, as the identity of a requester.
  int first = 1, second = 2;
  {
    ThumbnailWorker worker(tmp.path(), gate.maker());
    worker.request(&first, "a0", reports.to(1, "a0"));
    ASSERT_TRUE(gate.wait_in_progress(1));
    // While a0 is made: 50 requests from each of two requesters.
    for (int i = 1; i <= 50; ++i) {
      worker.request(&first, "a" + std::to_string(i), reports.to(1, "a" + std::to_string(i)));
      worker.request(&second, "b" + std::to_string(i), reports.to(2, "b" + std::to_string(i)));
    }
    // Three permits cover exactly what should be left: a0 in progress, then a50 and b50. The 49
    // older requests of each requester have been replaced.
    for (int i = 0; i < 3; ++i) gate.finish_one();
    ASSERT_TRUE(gate.wait_made(3));
  }
  EXPECT_EQ(gate.most_at_once, static_cast<int>(ThumbnailWorker::kThumbnailsAtOnce));
  // The one in progress, then the latest of each requester, in the order they first waited.
  EXPECT_EQ(gate.made, (std::vector<std::string>{"a0", "a50", "b50"}));
  EXPECT_EQ(reports.by_requester[1], (std::vector<std::string>{"a0", "a50"}));
  EXPECT_EQ(reports.by_requester[2], (std::vector<std::string>{"b50"}));
}

TEST(ThumbnailWorker, GoingAwayDropsWhatWaitsAndLetsTheThumbnailInProgressFinish) {
  testing::TempFolder tmp;
  GatedMaker gate;
  Reports reports;
  int first = 1, second = 2;
  // Declared outside the scope so that it can be joined after the worker's destructor, which it
  // helps to finish.
  std::thread releaser;
  {
    ThumbnailWorker worker(tmp.path(), gate.maker());
    worker.request(&first, "a", reports.to(1, "a"));
    ASSERT_TRUE(gate.wait_in_progress(1));
    worker.request(&second, "b", reports.to(2, "b"));
    worker.request(&first, "c", reports.to(1, "c"));
    worker.forget(&first);  // its requester goes: "c" is not made
    // The worker's destructor blocks this thread until "a" is done, so the permit must come from
    // another one. The short sleep gives the destructor time to start while "b" still waits.
    releaser = std::thread([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      gate.finish_one();
    });
  }  // waits for "a"; "b" is dropped with the worker
  releaser.join();
  EXPECT_EQ(gate.made, std::vector<std::string>{"a"});
  EXPECT_EQ(reports.by_requester[1], std::vector<std::string>{"a"});
  EXPECT_TRUE(reports.by_requester[2].empty());
}

TEST(ThumbnailWorker, AThumbnailIsNamedAfterTheVideosNameAndWholePath) {
  ThumbnailWorker worker("/data/thumbs");
  const auto a = worker.thumbnail_file("/videos/a/clip.mp4");
  const auto b = worker.thumbnail_file("/videos/b/clip.mp4");
  EXPECT_NE(a, b);
  // The path is normalised before it is told apart from others, so two spellings of one file share
  // a thumbnail, while equal names in different folders do not.
  EXPECT_EQ(a, worker.thumbnail_file("/videos/a/../a/clip.mp4"));
  EXPECT_EQ(a.parent_path(), "/data/thumbs");
  EXPECT_EQ(a.filename().string().rfind("clip.mp4-", 0), 0u) << a;
  EXPECT_EQ(a.extension(), ".png");
}

TEST(ThumbnailWorker, AFailureIsReportedWithItsReason) {
  testing::TempFolder tmp;
  Reports reports;
  int requester = 1;
  // Set by the callback and polled by the test, possibly on different threads, hence atomic.
  std::atomic<bool> reported{false};
  {
    ThumbnailWorker worker(tmp.path());
    worker.request(&requester, (tmp.path() / "missing.mp4").string(), [&](Result<std::filesystem::path> made) {
      // The report is stored before the flag is raised, so a test that sees the flag finds the
      // report.
      reports.to(1, "missing")(made);
      reported = true;
    });
    // Polls for at least 5 seconds (1000 times 5 ms) before giving up; leaving the scope earlier
    // could drop the request unanswered.
    for (int i = 0; i < 1000 && !reported; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_EQ(reports.by_requester[1].size(), 1u);
  EXPECT_NE(reports.by_requester[1][0].find("failed: "), std::string::npos);
  EXPECT_NE(reports.by_requester[1][0].find("missing.mp4"), std::string::npos) << reports.by_requester[1][0];
}

}  // namespace
}  // namespace gr
