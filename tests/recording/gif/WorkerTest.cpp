/*
 * Tests the background job that encodes a clip and saves it as a GIF file. A typical test
 * configures a Worker, calls start() and wait(), and only then reads its result, the folder and
 * the recorded notifications. Correct output is defined by test::EncodePlain, run with the same
 * repeat, quality and delay as Encoder(), so files can be compared byte for byte. The failure
 * tests check that no partial or temporary file stays behind, that files already there survive,
 * and that no saved notification goes out. Events collects callbacks under a lock because they
 * arrive on worker threads.
 */
#include "recording/gif/Worker.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "GifTestSupport.h"
#include "platform/engine/Log.h"
#include "recording/gif/GifIoError.h"

namespace gr {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// The repeat count 0, quality 20 and delay 125 must stay equal to the arguments the tests pass to
// test::EncodePlain; otherwise the byte comparisons fail.
GifEncoder Encoder(bool reference = false) {
  GifEncoder e(0, 20);
  e.set_delay(125);
  if (reference) e.set_path(GifEncoder::Path::Reference);
  return e;
}

// Directory iteration has no defined order, so the names are sorted to make the lists comparable.
std::vector<fs::path> Listing(const fs::path& folder) {
  std::vector<fs::path> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// One Events may serve several workers at once, so the callbacks append under the mutex. The tests
// read the lists without it, which is sound only after wait() has returned for each worker
// involved.
struct Events {
  std::mutex mutex;
  std::vector<std::pair<int, float>> progress;
  std::vector<std::pair<int, std::string>> saved;
  std::vector<std::thread::id> threads;
};

// The callbacks keep a reference to events, so it has to outlive the last notification of the
// worker.
void Wire(Worker& w, Events& events) {
  w.set_on_file_save_progress([&events](int id, float fraction) {
    std::lock_guard lock(events.mutex);
    events.progress.push_back({id, fraction});
    events.threads.push_back(std::this_thread::get_id());
  });
  w.set_on_file_saved([&events](int id, const std::string& path) {
    std::lock_guard lock(events.mutex);
    events.saved.push_back({id, path});
    events.threads.push_back(std::this_thread::get_id());
  });
}

// The ids are consecutive only because no other Worker is constructed in between; the starting
// value is left open, since other tests in the same process may have used up ids.
TEST(Worker, IdsComeFromOneCounter) {
  Worker a, b, c;
  EXPECT_GE(a.id(), 1);
  EXPECT_EQ(b.id(), a.id() + 1);
  EXPECT_EQ(c.id(), b.id() + 1);
}

// The file is the same, byte for byte, whatever the number of threads, and equals what the plain
// single-threaded encoder with the plain nearest-colour search writes.
TEST(Worker, SameBytesForAnyThreadCount) {
  test::TempFolder folder;
  auto clip = test::TextClip(160, 90, 9);
  // A noise frame among the text frames makes the frames differ in content and likely in encoding
  // time, so a mix-up in the order of parallel results would change the bytes.
  clip.insert(clip.begin() + 4, test::NoiseFrame(160, 90, 8));
  const Bytes reference = test::EncodePlain(clip, 0, 20, 125, true);
  for (int threads : {1, 2, 3, 0}) {
    const fs::path file = folder.path() / ("t" + std::to_string(threads) + ".gif");
    Worker w;
    w.set_encoder(Encoder());
    w.set_frames(clip);
    w.set_file_path(file.string());
    w.set_thread_count(threads);
    w.start();
    w.wait();
    ASSERT_TRUE(w.saved()) << w.error();
    EXPECT_TRUE(test::ReadFile(file) == reference) << threads << " threads";
  }
}

// Frames read one by one while earlier ones are encoded: the same bytes as the whole clip handed
// over, with only a few frames in memory at once (the source is handed the same few frames again
// and again; it used to take the whole input into memory first, 1.1 GB for 10 s of 720p).
TEST(Worker, FramesFromASourceGiveTheSameBytesWithAFewFramesInMemory) {
  test::TempFolder folder;
  auto clip = test::TextClip(96, 54, 30);
  clip.insert(clip.begin() + 7, test::NoiseFrame(96, 54, 8));
  const Bytes reference = test::EncodePlain(clip, 0, 20, 125, true);
  for (int threads : {1, 2, 4}) {
    std::set<const GifFrame*> frames_used;
    std::size_t next = 0;
    const fs::path file = folder.path() / ("s" + std::to_string(threads) + ".gif");
    Worker w;
    w.set_encoder(Encoder());
    // The source fills the frame it is given and returns false once the clip is used up. next and
    // frames_used have no lock, so the test relies on the worker not calling the source from two
    // threads at once.
    w.set_frame_source([&](GifFrame& frame) {
      if (next == clip.size()) return false;
      frames_used.insert(&frame);
      frame = clip[next++];
      return true;
    });
    w.set_file_path(file.string());
    w.set_thread_count(threads);
    w.start();
    w.wait();
    ASSERT_TRUE(w.saved()) << w.error();
    EXPECT_TRUE(test::ReadFile(file) == reference) << threads << " threads";
    // The set holds the addresses of the frames handed to the source, so its size is the number of
    // distinct buffers. For the 31 frames here, one thread may use 3 and four threads 6.
    EXPECT_LE(frames_used.size(), static_cast<std::size_t>(threads) + 2) << threads << " threads";
  }
}

// An input that fails part way (a truncated last frame, a read error) fails the save with the
// source's message and leaves no file; one with no frame at all makes no file either.
TEST(Worker, AFailingSourceLeavesNoFile) {
  test::TempFolder folder;
  const auto clip = test::TextClip(40, 30, 12);
  LogCapture log;
  for (int threads : {1, 3}) {
    // The three positions are before the first frame, in the middle, and at the last of the 12
    // frames, when the rest may already be encoded.
    for (std::size_t fail_at : {std::size_t{0}, std::size_t{5}, std::size_t{11}}) {
      std::size_t next = 0;
      const fs::path file = folder.path() / "out.gif";
      Worker w;
      w.set_encoder(Encoder());
      w.set_frame_source([&](GifFrame& frame) {
        if (next == fail_at) throw std::runtime_error("input holds 7 bytes too many");
        frame = clip[next++];
        return true;
      });
      w.set_file_path(file.string());
      w.set_thread_count(threads);
      w.start();
      w.wait();
      EXPECT_FALSE(w.saved());
      // The exception crosses from the source to error() with its text unchanged, also when
      // several threads encode.
      EXPECT_EQ(w.error(), "input holds 7 bytes too many");
      EXPECT_TRUE(Listing(folder.path()).empty()) << threads << " threads, failing at " << fail_at;
    }
    Worker empty;
    empty.set_encoder(Encoder());
    // A source that ends at once is an error of its own, unlike a source that throws.
    empty.set_frame_source([](GifFrame&) { return false; });
    empty.set_file_path((folder.path() / "none.gif").string());
    empty.set_thread_count(threads);
    empty.start();
    empty.wait();
    EXPECT_NE(empty.error().find("there are no frames to encode"), std::string::npos) << empty.error();
    EXPECT_TRUE(Listing(folder.path()).empty());
  }
}

// Frames handed over encoded already report the same progress and saved notification.
TEST(Worker, ReportsProgressThenSavedOnItsOwnThread) {
  test::TempFolder folder;
  const auto clip = test::TextClip(32, 24, 4);
  const struct {
    int threads;
    bool encoded;
  } cases[] = {{1, false}, {4, false}, {1, true}};
  for (const auto& c : cases) {
    const fs::path file = folder.path() / ("p" + std::to_string(c.threads) + (c.encoded ? "e" : "") + ".gif");
    Events events;
    Worker w;
    Wire(w, events);
    w.set_encoder(Encoder());
    // Encoded images are pulled by index, with the count given up front. They use quality 20 like
    // Encoder(), and at() would throw if an index ran past the clip.
    if (c.encoded)
      w.set_encoded_frames([&clip](std::size_t i) { return GifEncoder::encode_image(clip.at(i), 20); }, clip.size());
    else
      w.set_frames(clip);
    w.set_file_path(file.string());
    w.set_thread_count(c.threads);
    w.start();
    w.wait();
    ASSERT_TRUE(w.saved());
    // Progress is the share of frames finished before the current one, so four frames give 0 to
    // 0.75 and no report of 1; the saved notification marks the end. These fractions are exact in
    // binary, so comparing floats for equality works.
    const std::vector<std::pair<int, float>> expected = {
        {w.id(), 0.0f}, {w.id(), 0.25f}, {w.id(), 0.5f}, {w.id(), 0.75f}};
    EXPECT_EQ(events.progress, expected);
    ASSERT_EQ(events.saved.size(), 1u);
    EXPECT_EQ(events.saved[0], std::make_pair(w.id(), file.string()));
    // Four progress reports and one saved notification make five calls.
    ASSERT_EQ(events.threads.size(), 5u);
    for (const auto& id : events.threads) {
      EXPECT_NE(id, std::this_thread::get_id());
      EXPECT_EQ(id, events.threads[0]) << "all notifications come from the worker's thread";
    }
    EXPECT_TRUE(w.done());
  }
}

// getpriority() can return -1 as a real nice value, so errno is cleared first and decides whether
// the call failed. On Linux nice values belong to threads, hence the thread id: the result is that
// of the calling thread, not of the whole process.
int OwnNice() {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
  return errno == 0 ? nice : 0;
}

TEST(Worker, RunsBelowNormalPriorityByDefault) {
  test::TempFolder folder;
  const int base = OwnNice();
  struct Case {
    ThreadPriority priority;
    int expected;
  };
  // Expected values are relative to the nice value the test itself runs with, and stop at 19, the
  // weakest priority. From 0 they are 5, 10 and 0; from 12 they are 17, 19 and 12.
  const Case cases[] = {{ThreadPriority::BelowNormal, std::min(base + 5, 19)},
                        {ThreadPriority::Lowest, std::min(base + 10, 19)},
                        {ThreadPriority::Normal, base}};
  for (const auto& c : cases) {
    Worker w(c.priority);
    w.set_encoder(Encoder());
    w.set_frames(test::TextClip(8, 8, 1));
    w.set_file_path((folder.path() / "n.gif").string());
    w.start();
    w.wait();
    EXPECT_EQ(w.thread_nice(), c.expected);
  }
  EXPECT_EQ(Worker().priority(), ThreadPriority::BelowNormal);
  EXPECT_EQ(OwnNice(), base) << "the caller's priority is left alone";
}

// A stream that writes the real temporary file but fails after `limit` bytes, like a full disk.
class LimitedFile : public std::streambuf {
 public:
  LimitedFile(const fs::path& path, std::size_t limit) : file_(path, std::ios::binary), limit_(limit) {}

 protected:
  // Writes what still fits and reports a short count, which makes the ostream go bad. With limit 3
  // a first write of 6 bytes stores 3, returns 3, and later writes store nothing. Taking the
  // minimum before subtracting keeps room from wrapping below zero.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    const std::size_t room = limit_ - std::min(limit_, written_);
    const std::size_t take = std::min(room, static_cast<std::size_t>(n));
    file_.write(s, static_cast<std::streamsize>(take));
    // Flushing puts the accepted bytes on disk at once, so a real partial file exists when the
    // failure comes.
    file_.flush();
    written_ += take;
    // errno is set after the file calls, so they cannot overwrite it; the test expects its text in
    // the worker's error.
    if (take < static_cast<std::size_t>(n)) errno = ENOSPC;
    return static_cast<std::streamsize>(take);
  }
  // The buffer has no put area, so single characters end up here and count against the same limit.
  int_type overflow(int_type c) override {
    char ch = static_cast<char>(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
  }

 private:
  std::ofstream file_;
  std::size_t limit_;
  std::size_t written_ = 0;
};

struct LimitedStream : std::ostream {
  // The base class is built before the buffer member, so it starts with a null buffer, which
  // leaves the stream bad. Setting rdbuf() in the body attaches the finished buffer and clears
  // that state.
  LimitedStream(const fs::path& path, std::size_t limit) : std::ostream(nullptr), buffer(path, limit) {
    rdbuf(&buffer);
  }
  LimitedFile buffer;
};

TEST(Worker, WriteErrorRemovesTheTemporaryFileAndSendsNoSavedNotification) {
  test::TempFolder folder;
  const fs::path file = folder.path() / "full.gif";
  const Bytes older = {'o', 'l', 'd'};
  test::WriteFile(file, older);
  const auto clip = test::TextClip(64, 48, 4);
  const std::size_t full_size = test::EncodePlain(clip, 0, 20, 125, false).size();

  // The limits fail inside the 6-byte GIF signature, half way through, and on the very last byte,
  // where an error is easiest to miss.
  for (std::size_t limit : {std::size_t{3}, full_size / 2, full_size - 1}) {
    for (int threads : {1, 3}) {
      Events events;
      fs::path temp_seen;
      LogCapture log;
      Worker w;
      Wire(w, events);
      w.set_encoder(Encoder());
      w.set_frames(clip);
      w.set_file_path(file.string());
      w.set_thread_count(threads);
      // The opener sees the path the worker chose for its temporary file; it is kept so that its
      // folder and its removal can be checked after wait().
      w.set_stream_opener([&](const fs::path& temp) {
        temp_seen = temp;
        return std::make_unique<LimitedStream>(temp, limit);
      });
      w.start();
      w.wait();
      EXPECT_FALSE(w.saved());
      EXPECT_TRUE(events.saved.empty()) << "no saved notification after a write error";
      EXPECT_EQ(temp_seen.parent_path(), folder.path()) << "the temporary file is in the target folder";
      EXPECT_FALSE(fs::exists(temp_seen)) << "temporary file removed (limit " << limit << ")";
      EXPECT_EQ(Listing(folder.path()), std::vector<fs::path>{"full.gif"});
      EXPECT_EQ(test::ReadFile(file), older) << "the older file is untouched";
      EXPECT_TRUE(log.contains(LogLevel::Error, "Could not save the gif " + file.string()));
      EXPECT_TRUE(log.contains(LogLevel::Error, "No space left on device"));
      EXPECT_NE(w.error().find("No space left on device"), std::string::npos) << w.error();
    }
  }
}

TEST(Worker, UnusableTargetsFailCleanly) {
  test::TempFolder folder;
  test::WriteFile(folder.path() / "plain-file", {1});
  // The inner folder gives the target some content, so the last check can tell that the failed
  // save did not remove or replace it.
  fs::create_directories(folder.path() / "a-folder" / "inside");
  struct Case {
    const char* name;
    fs::path target;
    const char* reason;
  };
  const Case cases[] = {
      {"folder is a file", folder.path() / "plain-file" / "x.gif", "Not a directory"},
      {"missing folder", folder.path() / "missing" / "x.gif", "No such file or directory"},
      {"target is a folder", folder.path() / "a-folder", ""},
  };
  for (const auto& c : cases) {
    Events events;
    LogCapture log;
    Worker w;
    Wire(w, events);
    w.set_encoder(Encoder());
    w.set_frames(test::TextClip(16, 16, 2));
    w.set_file_path(c.target.string());
    w.start();
    w.wait();
    EXPECT_FALSE(w.saved()) << c.name;
    EXPECT_TRUE(events.saved.empty()) << c.name;
    EXPECT_NE(w.error().find(c.reason), std::string::npos) << c.name << ": " << w.error();
    // One failed save must log exactly one error, not one per layer it passes through.
    EXPECT_EQ(log.count(LogLevel::Error), 1u) << c.name;
  }
  EXPECT_EQ(Listing(folder.path()), (std::vector<fs::path>{"a-folder", "plain-file"}))
      << "no temporary file left anywhere";
  EXPECT_TRUE(fs::is_directory(folder.path() / "a-folder" / "inside"));
}

TEST(Worker, SavesUnderTheLongestNamesAFolderAllows) {
  test::TempFolder folder;
  // 251 letters and ".gif" make 255 bytes, the usual limit for a file name on Linux. A temporary
  // name formed by adding to the target's name would be too long here.
  const fs::path file = folder.path() / (std::string(251, 'n') + ".gif");
  Worker w;
  w.set_encoder(Encoder());
  w.set_frames(test::TextClip(8, 8, 1));
  w.set_file_path(file.string());
  w.start();
  w.wait();
  EXPECT_TRUE(w.saved()) << w.error();
  EXPECT_EQ(Listing(folder.path()), std::vector<fs::path>{file.filename()});
}

TEST(Worker, RefusesNothingToSaveAndFramesOfAnotherSize) {
  test::TempFolder folder;
  const fs::path file = folder.path() / "bad.gif";
  auto mixed = test::TextClip(16, 16, 5);
  // Frame 3 is 17 pixels wide while the others are 16, so the fault shows up only after three good
  // frames.
  mixed[3] = test::TextClipFrame(17, 16, 3);
  for (int threads : {1, 4}) {
    for (const auto& frames : {std::vector<GifFrame>{}, mixed}) {
      Events events;
      LogCapture log;
      Worker w;
      Wire(w, events);
      w.set_encoder(Encoder());
      w.set_frames(frames);
      w.set_file_path(file.string());
      w.set_thread_count(threads);
      w.start();
      w.wait();
      EXPECT_FALSE(w.saved());
      EXPECT_TRUE(events.saved.empty());
      // Frames before the bad one were encoded and reported, as on one thread.
      EXPECT_EQ(events.progress.size(), frames.empty() ? 0u : 3u);
      EXPECT_TRUE(Listing(folder.path()).empty());
      EXPECT_EQ(log.count(LogLevel::Error), 1u);
    }
  }
}

// GIF names have a resolution of one second: saves to one name, one after the other or at once,
// each keep their file (a number goes before ".gif" when the name is taken), and each saved
// notification names the file that job wrote.
TEST(Worker, SavesToOneNameNeverReplaceEachOther) {
  const auto first = test::TextClip(96, 64, 6);
  std::vector<GifFrame> second;
  // The second clip is noise, so its file differs from the first clip's and a file written by the
  // wrong job is noticed.
  for (int i = 0; i < 6; ++i) second.push_back(test::NoiseFrame(96, 64, static_cast<unsigned>(i)));
  const Bytes a = test::EncodePlain(first, 0, 20, 125, false);
  const Bytes b = test::EncodePlain(second, 0, 20, 125, false);
  struct Case {
    const char* name;
    int saves;
    bool at_once;
  };
  for (const Case c : {Case{"one after the other", 6, false}, Case{"at once", 4, true}}) {
    SCOPED_TRACE(c.name);
    test::TempFolder folder;
    const fs::path file = folder.path() / "GifCapture-240101120000.gif";
    std::vector<std::unique_ptr<Worker>> workers;
    Events events;
    for (int i = 0; i < c.saves; ++i) {
      auto w = std::make_unique<Worker>();
      Wire(*w, events);
      w->set_encoder(Encoder());
      w->set_file_path(file.string());
      w->set_thread_count(2);
      w->set_frames(i % 2 == 0 ? first : second);
      w->start();
      // Waiting inside the loop makes each save finish before the next starts; otherwise all four
      // run together and compete for the same name.
      if (!c.at_once) w->wait();
      workers.push_back(std::move(w));
    }
    std::set<std::string> paths;
    for (std::size_t i = 0; i < workers.size(); ++i) {
      workers[i]->wait();
      ASSERT_TRUE(workers[i]->saved()) << workers[i]->error();
      const std::string path = workers[i]->saved_path();
      // Even-numbered workers were given the first clip and odd ones the second, so saved_path()
      // must lead to that job's own content.
      EXPECT_EQ(test::ReadFile(path), i % 2 == 0 ? a : b) << path;
      paths.insert(path);
    }
    // A set drops duplicates, so equal sizes mean that no two jobs report the same path.
    EXPECT_EQ(paths.size(), workers.size());
    EXPECT_EQ(Listing(folder.path()).size(), workers.size()) << "every file kept, no temporary left";
    std::set<std::string> notified;
    for (const auto& [id, path] : events.saved) notified.insert(path);
    EXPECT_EQ(notified, paths);
    // In sequence the first save takes the plain name, so the sixth is expected with _5. For saves
    // running at once the test does not pin which numbers come out.
    if (!c.at_once) {
      EXPECT_TRUE(paths.count((folder.path() / "GifCapture-240101120000_5.gif").string()));
    }
  }
}

TEST(Worker, ACancelledSaveWritesNothing) {
  test::TempFolder folder;
  const fs::path file = folder.path() / "cancelled.gif";
  Events events;
  Worker w;
  Wire(w, events);
  w.set_encoder(Encoder());
  w.set_frames(test::TextClip(64, 48, 40));
  w.set_file_path(file.string());
  // cancel() is called from within a notification, on the worker's own thread, so it must not wait
  // for that thread to end. The 40 frames leave plenty of work undone at the first report.
  w.set_on_file_save_progress([&w](int, float) { w.cancel(); });
  LogCapture log;
  w.start();
  w.wait();
  EXPECT_FALSE(w.saved());
  EXPECT_TRUE(events.saved.empty());
  EXPECT_NE(w.error().find("cancelled"), std::string::npos) << w.error();
  EXPECT_EQ(log.count(LogLevel::Error), 0u) << "a cancel is asked for, not a failure";
  EXPECT_TRUE(Listing(folder.path()).empty());
}

TEST(Worker, IsConfiguredOnlyBeforeStart) {
  test::TempFolder folder;
  Worker w;
  w.set_encoder(Encoder());
  w.set_frames(test::TextClip(8, 8, 1));
  w.set_file_path((folder.path() / "s.gif").string());
  // The rejected count must leave the worker usable, because the same object is started next.
  EXPECT_THROW(w.set_thread_count(-1), std::invalid_argument);
  w.start();
  // This one-frame save may be finished already when these calls run, so they must be refused
  // because start() was called, not merely while the thread is busy.
  EXPECT_THROW(w.set_file_path("elsewhere.gif"), std::logic_error);
  EXPECT_THROW(w.set_frames({}), std::logic_error);
  EXPECT_THROW(w.start(), std::logic_error);
  w.wait();
  // The refused calls must not have disturbed the save that was under way.
  EXPECT_TRUE(w.saved());
}

}  // namespace
}  // namespace gr
