#include "recording/gif/Worker.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "platform/engine/HelperCrew.h"
#include "platform/engine/Log.h"
#include "recording/gif/FrameRing.h"
#include "recording/gif/GifIoError.h"

namespace gr {
namespace {

std::atomic<int> next_worker_id{1};

std::unique_ptr<std::ostream> open_plain_file(const std::filesystem::path& path) {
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
  explicit FrameFeed(const std::vector<GifFrame>& frames) : frames_(&frames) {}
  FrameFeed(Worker::FrameSource source, std::size_t slots, ThreadPriority priority, const std::string& name)
      : ring_(std::make_unique<FrameRing>(std::move(source), slots, priority, name)) {}

  // Null past the last frame.
  const GifFrame* acquire(std::size_t index) {
    if (ring_) return ring_->acquire(index);
    return index < frames_->size() ? &(*frames_)[index] : nullptr;
  }
  void release(std::size_t index) {
    if (ring_) ring_->release(index);
  }
  void cancel() {
    if (ring_) ring_->cancel();
  }
  // The number of frames when it is known before they are read (the vector's size).
  std::size_t known_count() const { return ring_ ? SIZE_MAX : frames_->size(); }

 private:
  const std::vector<GifFrame>* frames_ = nullptr;
  std::unique_ptr<FrameRing> ring_;
};

Worker::Worker(ThreadPriority priority) : id_(next_worker_id++), priority_(priority) {}

Worker::~Worker() {
  // Join before any member goes away: the job reads them all.
  if (thread_) thread_->join();
}

void Worker::require_not_started(const char* what) const {
  if (started_)
    throw std::logic_error(std::string("Can't change the ") + what +
                           " of a worker that has started; create a new worker for another file.");
}

void Worker::set_encoder(GifEncoder encoder) {
  require_not_started("encoder");
  encoder_ = std::move(encoder);
}
void Worker::set_frames(std::vector<GifFrame> frames) {
  require_not_started("frames");
  frames_ = std::move(frames);
  frame_source_ = nullptr;
  encoded_source_ = nullptr;
}
void Worker::set_frame_source(FrameSource source, std::size_t expected_frames) {
  require_not_started("frame source");
  frame_source_ = std::move(source);
  encoded_source_ = nullptr;
  expected_frames_ = expected_frames;
  frames_.clear();
}
void Worker::set_encoded_frames(EncodedSource source, std::size_t count) {
  require_not_started("encoded frames");
  encoded_source_ = std::move(source);
  frame_source_ = nullptr;
  expected_frames_ = encoded_source_ ? count : 0;
  frames_.clear();
}
void Worker::set_output_stream(std::ostream* stream, std::string name) {
  require_not_started("output stream");
  output_stream_ = stream;
  file_path_ = std::move(name);
}
void Worker::set_file_path(std::string path) {
  require_not_started("file path");
  file_path_ = std::move(path);
}
void Worker::set_on_file_saved(FileSavedHandler handler) {
  require_not_started("saved handler");
  on_file_saved_ = std::move(handler);
}
void Worker::set_on_file_save_progress(FileSaveProgressHandler handler) {
  require_not_started("progress handler");
  on_file_save_progress_ = std::move(handler);
}
void Worker::set_thread_count(int threads) {
  require_not_started("thread count");
  if (threads < 0)
    throw std::invalid_argument("A thread count of " + std::to_string(threads) +
                                " is not possible; use 0 (all cores) or more.");
  thread_count_ = threads;
}
void Worker::set_publish_mode(PublishMode mode) {
  require_not_started("publish mode");
  publish_mode_ = mode;
}
void Worker::set_stream_opener(StreamOpener opener) {
  require_not_started("stream opener");
  open_stream_ = std::move(opener);
}

void Worker::start() {
  if (started_) throw std::logic_error("The worker has already been started; a worker runs one job.");
  started_ = true;
  thread_ = std::make_unique<WorkerThread>("gif-worker-" + std::to_string(id_), priority_,
                                            [this] { run(); });
}

void Worker::wait() {
  if (thread_) thread_->join();
}

std::string Worker::error() const { return done_.load() ? error_ : std::string(); }

std::string Worker::saved_path() const { return done_.load() ? saved_path_ : std::string(); }

void Worker::cancel() { cancelled_ = true; }

int Worker::thread_nice() const { return thread_ ? thread_->applied_nice() : 0; }

void Worker::run() {
  run_job();
  // The frames are given back when the job ends, not one by one as they are encoded: returning a
  // large block to the system interrupts every processor that runs a thread of this process, which
  // would slow the helpers down for little gain (the frames were all in memory at the start anyway).
  std::vector<GifFrame>().swap(frames_);
  encoded_source_ = nullptr;
  done_ = true;
}

void Worker::run_job() {
  const std::filesystem::path target(file_path_);
  std::unique_ptr<std::ostream> file;
  try {
    if (file_path_.empty()) throw std::invalid_argument("no file path was given to the worker");
    if (frames_.empty() && !frame_source_ && (!encoded_source_ || expected_frames_ == 0))
      throw std::invalid_argument("there are no frames to encode");

    const int threads = thread_count_ == 0 ? static_cast<int>(WorkerThread::hardware_threads())
                                           : thread_count_;
    std::optional<FrameFeed> feed;  // none when the frames come encoded
    if (frame_source_)
      // Room for a frame per encoding thread, the one being read and one ready.
      feed.emplace(std::move(frame_source_), static_cast<std::size_t>(std::max(threads, 1)) + 2, priority_,
                   "gif-read-" + std::to_string(id_));
    else if (!encoded_source_)
      feed.emplace(frames_);
    // The first frame before any file is made: an input with no frame leaves nothing behind.
    if (feed && !feed->acquire(0)) throw std::invalid_argument("there are no frames to encode");

    std::ostream* stream = output_stream_;
    // Removed with everything written into it whenever the job ends without publishing it.
    std::optional<PublishTemporary> temp;
    if (!stream) {
      auto made = PublishTemporary::beside(target);
      if (!made) throw GifIoError(made.error());
      temp.emplace(std::move(made).value());
      file = open_stream_ ? open_stream_(temp->path()) : open_plain_file(temp->path());
      if (!file) throw GifIoError("Could not create " + temp->path().string());
      stream = file.get();
    }
    encoder_.start(stream);

    if (!feed)
      write_encoded();
    else if (threads <= 1 || feed->known_count() == 1)
      encode_in_order(*feed);
    else
      encode_in_parallel(threads, *feed);
    feed.reset();

    if (auto finished = encoder_.finish(); !finished) throw GifIoError(finished.error());
    if (output_stream_) {
      if (!output_stream_->flush()) throw GifIoError("Could not write the gif to " + file_path_);
      saved_path_ = file_path_;
    } else {
      if (auto* plain = dynamic_cast<std::ofstream*>(file.get())) {
        errno = 0;
        plain->close();
        if (!*plain) throw GifIoError("Could not close " + temp->path().string());
      }
      file.reset();
      if (cancelled_.load()) throw GifIoError("the save was cancelled");
      auto published = publish_file(*temp, target, publish_mode_);
      if (!published) throw GifIoError(published.error());
      saved_path_ = published.value().string();
    }
  } catch (const std::exception& e) {
    encoder_.abandon();
    file.reset();
    error_ = e.what();
    // A cancelled save was asked for (the run is ending): not an error of the save.
    Log::write(cancelled_.load() ? LogLevel::Info : LogLevel::Error, "Could not save the gif " + file_path_ + ": " + error_);
    return;
  }

  saved_ = true;
  try {
    if (on_file_saved_) on_file_saved_(id_, saved_path_);
  } catch (const std::exception& e) {
    Log::error("The saved notification for " + saved_path_ + " failed: " + e.what());
  }
}

void Worker::report_progress(std::size_t done) {
  if (cancelled_.load()) throw GifIoError("the save was cancelled");
  const std::size_t total = frames_.empty() ? expected_frames_ : frames_.size();
  if (on_file_save_progress_ && total > 0)
    on_file_save_progress_(id_, static_cast<float>(done) / static_cast<float>(total));
}

void Worker::encode_in_order(FrameFeed& feed) {
  for (std::size_t i = 0;; ++i) {
    const GifFrame* frame = feed.acquire(i);
    if (!frame) break;
    encoder_.add_frame(frame);
    feed.release(i);
    report_progress(i);
  }
}

void Worker::write_encoded() {
  for (std::size_t i = 0; i < expected_frames_; ++i) {
    encoder_.write_frame(encoded_source_(i));
    report_progress(i);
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
void Worker::encode_in_parallel(int threads, FrameFeed& feed) {
  std::size_t n = feed.known_count();  // lowered to the real count once the input's end is seen
  const std::size_t encoders = std::min<std::size_t>(static_cast<std::size_t>(threads), n);
  const std::size_t buffer_limit = 2 * encoders;
  const std::size_t window = 4 * encoders;
  const int sample_interval = encoder_.sample_interval();
  const GifEncoder::Path path = encoder_.path();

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
  std::vector<Slot> slots(window);  // frame i in slots[i % window]
  std::vector<std::size_t> quantised;  // frames waiting to be compressed
  quantised.reserve(window);
  std::vector<std::vector<std::uint8_t>> spare;  // index buffers not in use
  spare.reserve(buffer_limit);
  std::size_t buffers_made = 0;
  std::size_t next = 0;
  std::size_t written = 0;
  // Declared after the state it shares, so its helpers are joined before that goes.
  HelperCrew crew("gif-" + std::to_string(id_), priority_);

  // Called with the crew's lock held.
  auto take_task = [&]() -> Task {
    Task task;
    if (crew.stopping()) return task;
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
  // Runs the task without the lock, then publishes its result with it.
  auto run_task = [&](Task& task, EncodeBuffers& buffers, HelperCrew::Hold& hold) {
    std::optional<EncodedFrame> result;
    std::exception_ptr error;
    bool past_end = false;
    hold.unlocked([&] {
      try {
        if (task.kind == Task::Quantise) {
          const GifFrame* frame = feed.acquire(task.frame);
          if (!frame) {
            past_end = true;
          } else {
            struct ReleaseFrame {
              FrameFeed& feed;
              std::size_t index;
              ~ReleaseFrame() { feed.release(index); }
            } release{feed, task.frame};
            result.emplace();
            result->width = frame->width;
            result->height = frame->height;
            // Quantise refuses a frame whose colours do not fill its size before writing an index.
            task.indices.resize(frame->pixels.size());
            result->palette =
                GifEncoder::quantise(*frame, sample_interval, path, buffers, task.indices.data());
          }
        } else {
          result.emplace();
          result->image_data =
              GifEncoder::compress(task.indices.data(), task.indices.size(), path, buffers);
        }
      } catch (...) {
        error = std::current_exception();
      }
    });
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
      slot.frame->image_data = std::move(result->image_data);
      slot.ready = true;
      spare.push_back(std::move(task.indices));
    }
    hold.changed();
  };

  auto helper = [&] {
    EncodeBuffers buffers;
    HelperCrew::Hold hold = crew.hold();
    for (;;) {
      Task task = take_task();
      if (task.kind != Task::None) {
        run_task(task, buffers, hold);
        continue;
      }
      if (crew.stopping() || written == n) return;
      hold.wait();
    }
  };

  // Whatever way the writer leaves, the helpers are told to stop (a helper may wait for a frame
  // that is being read: the feed is cancelled too) and joined before the shared state goes.
  struct StopHelpers {
    HelperCrew& crew;
    FrameFeed& feed;
    ~StopHelpers() {
      crew.stop([this] { feed.cancel(); });
    }
  } stop_helpers{crew, feed};
  crew.start(encoders, helper);

  HelperCrew::Hold hold = crew.hold();
  for (std::size_t i = 0; i < n;) {
    Slot& slot = slots[i % window];
    if (slot.ready) {
      if (slot.error) std::rethrow_exception(slot.error);
      std::optional<EncodedFrame> frame = std::move(slot.frame);
      slot.frame.reset();
      slot.ready = false;
      hold.unlocked([&] {
        encoder_.write_frame(*frame);
        frame.reset();
        report_progress(i);
      });
      written = ++i;
      hold.changed();
      continue;
    }
    hold.wait();
  }
}

}  // namespace gr
