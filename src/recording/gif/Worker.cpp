#include "recording/gif/Worker.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <exception>
#include <fstream>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "platform/engine/Log.h"
#include "recording/gif/FrameRing.h"
#include "recording/gif/GifIoError.h"

namespace gr {
namespace {

std::atomic<int> g_NextWorkerId{1};

std::unique_ptr<std::ostream> OpenPlainFile(const std::filesystem::path& path) {
  auto file = std::make_unique<std::ofstream>();
  errno = 0;
  file->open(path, std::ios::binary | std::ios::out | std::ios::trunc);
  if (!file->is_open()) {
    const int error = errno;
    throw GifIoError("Could not create " + path.string() + ": " +
                     (error != 0 ? std::generic_category().message(error) : "unknown error"));
  }
  return file;
}

}  // namespace

// The frames of one job by number: the vector handed over, or a ring that a reading thread fills.
class FrameFeed {
 public:
  explicit FrameFeed(const std::vector<GifFrame>& frames) : m_Frames(&frames) {}
  FrameFeed(Worker::FrameSource source, std::size_t slots, ThreadPriority priority, const std::string& name)
      : m_Ring(std::make_unique<FrameRing>(std::move(source), slots, priority, name)) {}

  // Null past the last frame.
  const GifFrame* Acquire(std::size_t index) {
    if (m_Ring) return m_Ring->Acquire(index);
    return index < m_Frames->size() ? &(*m_Frames)[index] : nullptr;
  }
  void Release(std::size_t index) {
    if (m_Ring) m_Ring->Release(index);
  }
  void Cancel() {
    if (m_Ring) m_Ring->Cancel();
  }
  // The number of frames when it is known before they are read (the vector's size).
  std::size_t KnownCount() const { return m_Ring ? SIZE_MAX : m_Frames->size(); }

 private:
  const std::vector<GifFrame>* m_Frames = nullptr;
  std::unique_ptr<FrameRing> m_Ring;
};

Worker::Worker(ThreadPriority priority) : m_Id(g_NextWorkerId++), m_Priority(priority) {}

Worker::~Worker() {
  // Join before any member goes away: the job reads them all.
  if (m_Thread) m_Thread->join();
}

void Worker::RequireNotStarted(const char* what) const {
  if (m_Started)
    throw std::logic_error(std::string("Can't change the ") + what +
                           " of a worker that has started; create a new worker for another file.");
}

void Worker::SetEncoder(GifEncoder encoder) {
  RequireNotStarted("encoder");
  m_Encoder = std::move(encoder);
}
void Worker::SetFrames(std::vector<GifFrame> frames) {
  RequireNotStarted("frames");
  m_Frames = std::move(frames);
  m_FrameSource = nullptr;
}
void Worker::SetFrameSource(FrameSource source, std::size_t expected_frames) {
  RequireNotStarted("frame source");
  m_FrameSource = std::move(source);
  m_ExpectedFrames = expected_frames;
  m_Frames.clear();
}
void Worker::SetOutputStream(std::ostream* stream, std::string name) {
  RequireNotStarted("output stream");
  m_OutputStream = stream;
  m_FilePath = std::move(name);
}
void Worker::SetFilePath(std::string path) {
  RequireNotStarted("file path");
  m_FilePath = std::move(path);
}
void Worker::SetOnFileSaved(FileSavedHandler handler) {
  RequireNotStarted("saved handler");
  m_OnFileSaved = std::move(handler);
}
void Worker::SetOnFileSaveProgress(FileSaveProgressHandler handler) {
  RequireNotStarted("progress handler");
  m_OnFileSaveProgress = std::move(handler);
}
void Worker::SetThreadCount(int threads) {
  RequireNotStarted("thread count");
  if (threads < 0)
    throw std::invalid_argument("A thread count of " + std::to_string(threads) +
                                " is not possible; use 0 (all cores) or more.");
  m_ThreadCount = threads;
}
void Worker::SetPublishMode(PublishMode mode) {
  RequireNotStarted("publish mode");
  m_PublishMode = mode;
}
void Worker::SetStreamOpener(StreamOpener opener) {
  RequireNotStarted("stream opener");
  m_OpenStream = std::move(opener);
}

void Worker::Start() {
  if (m_Started) throw std::logic_error("The worker has already been started; a worker runs one job.");
  m_Started = true;
  m_Thread = std::make_unique<WorkerThread>("gif-worker-" + std::to_string(m_Id), m_Priority,
                                            [this] { Run(); });
}

void Worker::Wait() {
  if (m_Thread) m_Thread->join();
}

std::string Worker::Error() const { return m_Done.load() ? m_Error : std::string(); }

std::string Worker::SavedPath() const { return m_Done.load() ? m_SavedPath : std::string(); }

void Worker::Cancel() { m_Cancelled = true; }

int Worker::ThreadNice() const { return m_Thread ? m_Thread->applied_nice() : 0; }

void Worker::Run() {
  RunJob();
  // The frames are given back when the job ends, not one by one as they are encoded: returning a
  // large block to the system interrupts every processor that runs a thread of this process, which
  // would slow the helpers down for little gain (the frames were all in memory at the start anyway).
  std::vector<GifFrame>().swap(m_Frames);
  m_Done = true;
}

void Worker::RunJob() {
  const std::filesystem::path target(m_FilePath);
  std::unique_ptr<std::ostream> file;
  try {
    if (m_FilePath.empty()) throw std::invalid_argument("no file path was given to the worker");
    if (m_Frames.empty() && !m_FrameSource) throw std::invalid_argument("there are no frames to encode");

    const int threads = m_ThreadCount == 0 ? static_cast<int>(WorkerThread::hardware_threads())
                                           : m_ThreadCount;
    std::optional<FrameFeed> feed;
    if (m_FrameSource)
      // Room for a frame per encoding thread, the one being read and one ready.
      feed.emplace(std::move(m_FrameSource), static_cast<std::size_t>(std::max(threads, 1)) + 2, m_Priority,
                   "gif-read-" + std::to_string(m_Id));
    else
      feed.emplace(m_Frames);
    // The first frame before any file is made: an input with no frame leaves nothing behind.
    if (!feed->Acquire(0)) throw std::invalid_argument("there are no frames to encode");

    std::ostream* stream = m_OutputStream;
    // Removed with everything written into it whenever the job ends without publishing it.
    std::optional<PublishTemporary> temp;
    if (!stream) {
      auto made = PublishTemporary::beside(target);
      if (!made) throw GifIoError(made.error());
      temp.emplace(std::move(made).value());
      file = m_OpenStream ? m_OpenStream(temp->path()) : OpenPlainFile(temp->path());
      if (!file) throw GifIoError("Could not create " + temp->path().string());
      stream = file.get();
    }
    m_Encoder.Start(stream);

    if (threads <= 1 || feed->KnownCount() == 1)
      EncodeInOrder(*feed);
    else
      EncodeInParallel(threads, *feed);
    feed.reset();

    if (auto finished = m_Encoder.Finish(); !finished) throw GifIoError(finished.error());
    if (m_OutputStream) {
      if (!m_OutputStream->flush()) throw GifIoError("Could not write the gif to " + m_FilePath);
      m_SavedPath = m_FilePath;
    } else {
      if (auto* plain = dynamic_cast<std::ofstream*>(file.get())) {
        errno = 0;
        plain->close();
        if (!*plain) throw GifIoError("Could not close " + temp->path().string());
      }
      file.reset();
      if (m_Cancelled.load()) throw GifIoError("the save was cancelled");
      auto published = publish_file(*temp, target, m_PublishMode);
      if (!published) throw GifIoError(published.error());
      m_SavedPath = published.value().string();
    }
  } catch (const std::exception& e) {
    m_Encoder.Abandon();
    file.reset();
    m_Error = e.what();
    // A cancelled save was asked for (the run is ending): not an error of the save.
    Log::write(m_Cancelled.load() ? LogLevel::Info : LogLevel::Error, "Could not save the gif " + m_FilePath + ": " + m_Error);
    return;
  }

  m_Saved = true;
  try {
    if (m_OnFileSaved) m_OnFileSaved(m_Id, m_SavedPath);
  } catch (const std::exception& e) {
    Log::error("The saved notification for " + m_SavedPath + " failed: " + e.what());
  }
}

void Worker::ReportProgress(std::size_t done) {
  if (m_Cancelled.load()) throw GifIoError("the save was cancelled");
  const std::size_t total = m_Frames.empty() ? m_ExpectedFrames : m_Frames.size();
  if (m_OnFileSaveProgress && total > 0)
    m_OnFileSaveProgress(m_Id, static_cast<float>(done) / static_cast<float>(total));
}

void Worker::EncodeInOrder(FrameFeed& feed) {
  for (std::size_t i = 0;; ++i) {
    const GifFrame* frame = feed.Acquire(i);
    if (!frame) break;
    m_Encoder.AddFrame(frame);
    feed.Release(i);
    ReportProgress(i);
  }
}

// Each frame is two tasks: quantising (learning its palette and mapping its pixels, one after the
// other while the frame is still in this core's caches) and compressing its indices. Quantising
// goes first whenever an index buffer is free, so by the end of the file every frame has been
// quantised and the threads share out the remaining compressions, which are shorter: with whole
// frames as the unit the last round keeps most threads waiting (80 frames on 15 threads leave 10
// threads idle for a whole frame). Index buffers are capped at twice the thread count and frames
// may not be quantised more than `window` ahead of the writer, which bounds the memory held.
//
// The worker's own thread only writes: the frames in display order as they become ready, with the
// progress notification after each. (Letting it take tasks too, so that N threads in all encode,
// was measured slower at 4 threads: a frame that is ready waits while the writer is busy.) A task's
// error is kept with its frame and raised when the writer reaches that
// frame, so the frames before it are written exactly as on one thread.
//
// Frames come from the feed: a quantising task takes its frame from it and gives it back as soon as
// the indices are made. When the frame count is not known in advance (frames being read), it is
// the first frame number that the feed answers with nothing; the frames in flight are never more
// than `window`, so their slots form a ring of that size.
void Worker::EncodeInParallel(int threads, FrameFeed& feed) {
  std::size_t n = feed.KnownCount();  // lowered to the real count once the input's end is seen
  const std::size_t encoders = std::min<std::size_t>(static_cast<std::size_t>(threads), n);
  const std::size_t buffer_limit = 2 * encoders;
  const std::size_t window = 4 * encoders;
  const int sample_interval = m_Encoder.SampleInterval();
  const GifEncoder::Path path = m_Encoder.GetPath();

  struct Slot {
    std::optional<EncodedFrame> frame;
    std::exception_ptr error;
    std::vector<std::uint8_t> indices;  // between quantising and compressing
    bool ready = false;
  };
  struct Task {
    enum Kind { None, Quantise, Compress } kind = None;
    std::size_t frame = 0;
    std::vector<std::uint8_t> indices;
  };
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Slot> slots(window);  // frame i in slots[i % window]
  std::vector<std::size_t> quantised;  // frames waiting to be compressed
  quantised.reserve(window);
  std::vector<std::vector<std::uint8_t>> spare;  // index buffers not in use
  spare.reserve(buffer_limit);
  std::size_t buffers_made = 0;
  std::size_t next = 0;
  std::size_t written = 0;
  bool stop = false;

  // Called with the mutex held.
  auto take_task = [&]() -> Task {
    Task task;
    if (stop) return task;
    if (next < n && next < written + window && (!spare.empty() || buffers_made < buffer_limit)) {
      task.kind = Task::Quantise;
      task.frame = next++;
      if (!spare.empty()) {
        task.indices = std::move(spare.back());
        spare.pop_back();
      } else {
        ++buffers_made;
      }
    } else if (!quantised.empty()) {
      // The earliest frame first: it is the one the writer waits for.
      const auto earliest = std::min_element(quantised.begin(), quantised.end());
      task.kind = Task::Compress;
      task.frame = *earliest;
      quantised.erase(earliest);
      task.indices = std::move(slots[task.frame % window].indices);
    }
    return task;
  };
  // Runs the task without the mutex, then publishes its result with it.
  auto run_task = [&](Task& task, EncodeBuffers& buffers, std::unique_lock<std::mutex>& lock) {
    std::optional<EncodedFrame> result;
    std::exception_ptr error;
    bool past_end = false;
    lock.unlock();
    try {
      if (task.kind == Task::Quantise) {
        const GifFrame* frame = feed.Acquire(task.frame);
        if (!frame) {
          past_end = true;
        } else {
          struct Release {
            FrameFeed& feed;
            std::size_t index;
            ~Release() { feed.Release(index); }
          } release{feed, task.frame};
          result.emplace();
          result->Width = frame->Width;
          result->Height = frame->Height;
          // Quantise refuses a frame whose colours do not fill its size before writing an index.
          task.indices.resize(frame->Data.size());
          result->ColorTab =
              GifEncoder::Quantise(*frame, sample_interval, path, buffers, task.indices.data());
        }
      } else {
        result.emplace();
        result->ImageData =
            GifEncoder::Compress(task.indices.data(), task.indices.size(), path, buffers);
      }
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    Slot& slot = slots[task.frame % window];
    if (past_end) {
      n = std::min(n, task.frame);
      spare.push_back(std::move(task.indices));
    } else if (error) {
      slot.error = error;
      slot.ready = true;
      spare.push_back(std::move(task.indices));
    } else if (task.kind == Task::Quantise) {
      slot.frame = std::move(result);
      slot.indices = std::move(task.indices);
      quantised.push_back(task.frame);
    } else {
      slot.frame->ImageData = std::move(result->ImageData);
      slot.ready = true;
      spare.push_back(std::move(task.indices));
    }
    changed.notify_all();
  };

  auto helper = [&] {
    EncodeBuffers buffers;
    std::unique_lock lock(mutex);
    for (;;) {
      Task task = take_task();
      if (task.kind != Task::None) {
        run_task(task, buffers, lock);
        continue;
      }
      if (stop || written == n) return;
      changed.wait(lock);
    }
  };

  std::vector<std::unique_ptr<WorkerThread>> pool;
  // Whatever way the writer leaves, the helpers are told to stop and are joined before the shared
  // state above goes away.
  struct StopHelpers {
    std::mutex& mutex;
    bool& stop;
    std::condition_variable& cv;
    std::vector<std::unique_ptr<WorkerThread>>& pool;
    FrameFeed& feed;
    ~StopHelpers() {
      {
        std::lock_guard lock(mutex);
        stop = true;
      }
      cv.notify_all();
      feed.Cancel();  // a helper may wait for a frame that is being read
      pool.clear();
    }
  } stop_helpers{mutex, stop, changed, pool, feed};

  for (std::size_t k = 0; k < encoders; ++k)
    pool.push_back(std::make_unique<WorkerThread>(
        "gif-" + std::to_string(m_Id) + "-" + std::to_string(k + 1), m_Priority, helper));

  std::unique_lock lock(mutex);
  for (std::size_t i = 0; i < n;) {
    Slot& slot = slots[i % window];
    if (slot.ready) {
      if (slot.error) std::rethrow_exception(slot.error);
      std::optional<EncodedFrame> frame = std::move(slot.frame);
      slot.frame.reset();
      slot.ready = false;
      lock.unlock();
      m_Encoder.WriteFrame(*frame);
      frame.reset();
      ReportProgress(i);
      lock.lock();
      written = ++i;
      changed.notify_all();
      continue;
    }
    changed.wait(lock);
  }
}

}  // namespace gr
