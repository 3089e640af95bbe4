#pragma once
// Runs one GIF encoding job on a thread of its own: the frames, the configured encoder and the file
// path are handed over before `start`; the thread encodes the frames into the file, reports progress
// after each frame and, once the file is complete, the saved notification.
//
// Output safety: the file is written under a temporary name in the target folder and published
// (publish_file) only after `finish` has succeeded, so a reader never sees a partial GIF under the
// final name; by default a save never replaces an existing file: when the name is taken, "_1",
// "_2"... goes before ".gif". The saved notification carries the path written. After any
// failure (or a `cancel`) the temporary file is removed, the error is logged with its message and
// no saved notification is sent.
//
// Threads: with a thread count above 1 the frames are quantised and compressed on that many helper
// threads (a HelperCrew, same priority) while this worker's thread writes them in display order;
// the bytes are the
// same as with one thread. Up to twice that many frames' palette indices (one byte a pixel) are held
// between quantising and compressing. Both notifications run on the worker's thread, in order; a
// receiver that touches engine objects or the state board must hand that work to the main thread.
//
// Frames come either all at once (`set_frames`) or from a source that reads them one by one
// (`set_frame_source`): then a reading thread (a FrameRing) fills a small ring of reused frames
// while earlier frames are encoded, so memory stays bounded whatever the input's length (the ring
// holds the thread count + 2 frames). The bytes written are the same either way. Or they come
// encoded already (`set_encoded_frames`: a recording that encoded its frames while it ran), and the
// worker only writes them in order.
//
// Output: to a file (`set_file_path`, through a temporary name as above) or straight into a stream
// the caller owns (`set_output_stream`, e.g. standard output), which is flushed and checked at the
// end; a failure there leaves what was written, since a stream cannot be taken back.
//
// Dangers: after `start` the worker owns its frames, encoder and file; the caller must not touch
// them (the setters refuse). The destructor waits for the job to end. The frames' memory is given
// back when the job ends, before `done` turns true.
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/engine/PublishFile.h"
#include "platform/engine/WorkerThread.h"
#include "recording/gif/GifEncoder.h"
#include "recording/gif/GifFrame.h"

namespace gr {

class FrameFeed;

class Worker {
 public:
  using FileSavedHandler = std::function<void(int id, const std::string& path)>;
  using FileSaveProgressHandler = std::function<void(int id, float fraction)>;
  // Opens the temporary file for writing; throws (or returns null) when it cannot. The default opens
  // a plain file. Replaced by tests to simulate a failing disk.
  using StreamOpener = std::function<std::unique_ptr<std::ostream>(const std::filesystem::path&)>;

  // Takes the next worker id (ids start at 1, one counter per process). The thread is created by
  // `start`, at `priority`.
  explicit Worker(ThreadPriority priority = ThreadPriority::BelowNormal);
  ~Worker();
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  void set_encoder(GifEncoder encoder);
  void set_frames(std::vector<GifFrame> frames);
  // Reads frames while they are encoded (see above). The source runs on the reading thread, fills
  // the frame it is given (reusing its storage) and returns false at the end of the input; an
  // exception from it fails the save with its message. `expected_frames` (0: unknown) is the
  // denominator of the progress notifications, which are not sent while it is unknown.
  using FrameSource = std::function<bool(GifFrame& frame)>;
  void set_frame_source(FrameSource source, std::size_t expected_frames = 0);
  // `count` frames already quantised and compressed with this worker's encoder's settings: the
  // source is called on the worker's thread with 0, 1, ... count - 1 and returns each frame (it may
  // wait for it); an exception from it fails the save with its message. The source is destroyed
  // when the job ends, before `done` turns true. The thread count does not apply.
  using EncodedSource = std::function<EncodedFrame(std::size_t index)>;
  void set_encoded_frames(EncodedSource source, std::size_t count);
  // Writes the GIF into `stream` instead of a file; the caller keeps it alive until the job ends.
  // The saved notification then carries the name given here.
  void set_output_stream(std::ostream* stream, std::string name);
  void set_file_path(std::string path);
  void set_on_file_saved(FileSavedHandler handler);
  void set_on_file_save_progress(FileSaveProgressHandler handler);
  // Threads that encode frames: 1 (the default) encodes on the worker's thread; 0 means one per
  // hardware thread.
  void set_thread_count(int threads);
  void set_stream_opener(StreamOpener opener);
  // How the file is published (publish_file): KeepNumbered by default; Replace for a file the user
  // named, which then replaces an older file there.
  void set_publish_mode(PublishMode mode);

  // Starts the job. A worker runs exactly one job.
  void start();
  // Waits until the job has ended (returns at once when it was never started).
  void wait();

  int id() const { return id_; }
  ThreadPriority priority() const { return priority_; }
  bool done() const { return done_.load(); }
  // After the job: whether the file was saved, and the reason when it was not.
  bool saved() const { return saved_.load(); }
  std::string error() const;
  // After a saved job: the path written (the file path, or it with a number when that was taken).
  std::string saved_path() const;
  // The nice value the worker's thread ran with (after the job has started).
  int thread_nice() const;
  // Asks a running job to stop after the frame it is on; it then saves nothing. Any thread.
  void cancel();

 private:
  void run();
  void run_job();
  void encode_in_order(FrameFeed& feed);
  void write_encoded();
  void encode_in_parallel(int threads, FrameFeed& feed);
  void report_progress(std::size_t done);
  void require_not_started(const char* what) const;

  std::unique_ptr<WorkerThread> thread_;
  int id_;
  ThreadPriority priority_;
  std::vector<GifFrame> frames_;
  FrameSource frame_source_;
  EncodedSource encoded_source_;
  std::size_t expected_frames_ = 0;
  std::ostream* output_stream_ = nullptr;
  GifEncoder encoder_;
  std::string file_path_;
  FileSavedHandler on_file_saved_;
  FileSaveProgressHandler on_file_save_progress_;
  int thread_count_ = 1;
  StreamOpener open_stream_;
  PublishMode publish_mode_ = PublishMode::KeepNumbered;
  bool started_ = false;
  std::atomic<bool> done_{false};
  std::atomic<bool> saved_{false};
  std::atomic<bool> cancelled_{false};
  std::string error_;      // written by the job before done_ is set
  std::string saved_path_;  // likewise
};

}  // namespace gr
