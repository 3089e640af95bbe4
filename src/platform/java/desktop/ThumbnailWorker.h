#pragma once
// The thread that makes the video thumbnails of every thumbnailer stand-in (GetThumbnailStandIn):
// FFmpeg grabs a video's first picture, scaled to fit in 512 × 512, and it is written as a PNG
// through a temporary name into the thumbnail folder.
//
// Bounds: kThumbnailsAtOnce thumbnails are made at a time (each holds a decoder and its pictures),
// on that many long-lived `TaskWorker`s started with the first request, whatever the number of
// requests; the others wait in a queue that holds at most one request per requester: a newer
// request of the same requester takes the place of its waiting one, which is dropped without a
// report (its requester would apply the report to the newer one).
//
// A thumbnail's file is named after the video's name and its absolute path
// ("clip.mp4-<16 hex digits>.png"), so videos of the same name in different folders keep
// thumbnails of their own.
//
// `done` runs on the worker's thread with the file or why there is none; it must hand the result
// to the main thread itself (Engine::post_for with its owner). Destroying the worker drops the
// waiting requests, lets the thumbnails in progress finish and joins the threads.
#include <cstddef>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/Result.h"

namespace gr {

class TaskWorker;

class ThumbnailWorker {
 public:
  static constexpr std::size_t kThumbnailsAtOnce = 1;
  // A task is sent for each request that joins the queue (not for one that replaces a waiting
  // one), so the tasks never outnumber the requesters waiting; past this many, `request` waits.
  static constexpr std::size_t kTasksWaitingAtMost = 1024;

  using Done = std::function<void(Result<std::filesystem::path>)>;
  // Makes the thumbnail of `video` in the file `target` (on a worker thread).
  using Maker = std::function<Result<void>(const std::string& video, const std::filesystem::path& target)>;

  // `maker` is the first picture as a PNG unless a test gives another.
  explicit ThumbnailWorker(std::filesystem::path folder, Maker maker = first_picture_png);
  ~ThumbnailWorker();
  ThumbnailWorker(const ThumbnailWorker&) = delete;
  ThumbnailWorker& operator=(const ThumbnailWorker&) = delete;

  // Queues the thumbnail of `video` for `requester` (any key that tells requesters apart),
  // replacing a request of the same requester that still waits. Any thread.
  void request(const void* requester, std::string video, Done done);
  // Drops the waiting request of `requester`, if any (a requester that goes away).
  void forget(const void* requester);

  // The file a video's thumbnail is written to.
  std::filesystem::path thumbnail_file(const std::string& video) const;

  // The video's first picture, scaled to fit in 512 × 512, as a PNG file at `target` (published:
  // a temporary name renamed into place).
  static Result<void> first_picture_png(const std::string& video, const std::filesystem::path& target);

 private:
  struct Request {
    const void* requester = nullptr;
    std::string video;
    Done done;
  };
  // On a worker: makes the thumbnail of the request at the head of the queue, if any.
  void serve_one();

  const std::filesystem::path folder_;
  const Maker maker_;
  std::mutex mutex_;
  std::deque<Request> waiting_;
  bool stopping_ = false;
  std::vector<std::unique_ptr<TaskWorker>> workers_;
  std::size_t next_worker_ = 0;
};

}  // namespace gr
