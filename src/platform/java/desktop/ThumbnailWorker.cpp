/*
 * Makes PNG thumbnails of videos on background threads. A request joins a mutex-guarded queue and
 * a task is sent to a worker; that task later takes whichever request is then at the head, so
 * tasks carry no request of their own. Replacing or forgetting a request therefore only edits the
 * queue, and a task that finds it empty does nothing.
 */
#include "platform/java/desktop/ThumbnailWorker.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/engine/TaskWorker.h"
#include "platform/video/VideoReader.h"
#include "platform/render/Bitmap.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/RenderValues.h"

namespace gr {
namespace {

constexpr int kLargestSide = 512;

// FNV-1a, 64 bits: a short, stable name for a path (not a secret, only a spread).
std::uint64_t path_digest(const std::string& path) {
  // An empty path returns this start value unchanged. The constants must stay as they are, or
  // thumbnails already on disk would no longer match their videos' names.
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (const char c : path) {
    // Without the cast, a byte above 127 could be sign-extended where char is signed and flip the
    // high bits too, giving other names on other platforms.
    hash ^= static_cast<unsigned char>(c);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

}  // namespace

ThumbnailWorker::ThumbnailWorker(std::filesystem::path folder, Maker maker)
    : folder_(std::move(folder)), maker_(std::move(maker)) {}

ThumbnailWorker::~ThumbnailWorker() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.clear();
  }
  // Done after the lock is released: a running task may still need mutex_ in serve_one, and
  // joining its thread while holding it would deadlock.
  workers_.clear();  // each waits for its thumbnail in progress
}

std::filesystem::path ThumbnailWorker::thumbnail_file(const std::string& video) const {
  std::error_code ec;
  // Makes "clip.mp4" and "./clip.mp4" share one digest once normalized; symbolic links are not
  // resolved. If this fails, the path is hashed as given.
  std::filesystem::path absolute = std::filesystem::absolute(video, ec);
  if (ec) absolute = video;
  // Sixteen hex digits and the terminating null.
  char digest[17];
  std::snprintf(digest, sizeof digest, "%016llx",
                static_cast<unsigned long long>(path_digest(absolute.lexically_normal().string())));
  return folder_ / (std::filesystem::path(video).filename().string() + "-" + digest + ".png");
}

void ThumbnailWorker::request(const void* requester, std::string video, Done done) {
  TaskWorker* worker = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    const auto waiting = std::find_if(waiting_.begin(), waiting_.end(),
                                      [&](const Request& r) { return r.requester == requester; });
    if (waiting != waiting_.end()) {
      // The task sent for the waiting request takes this one instead.
      *waiting = Request{requester, std::move(video), std::move(done)};
      return;
    }
    // Queued before the task is sent, so the task cannot run ahead of its request.
    waiting_.push_back(Request{requester, std::move(video), std::move(done)});
    if (workers_.empty())
      for (std::size_t i = 0; i < kThumbnailsAtOnce; ++i)
        workers_.push_back(std::make_unique<TaskWorker>("thumbnail", ThreadPriority::BelowNormal, kTasksWaitingAtMost));
    worker = workers_[next_worker_++ % workers_.size()].get();
  }
  // Outside the lock: the task takes it, and a full inbox makes `send` wait for one.
  worker->send([this] { serve_one(); });
}

void ThumbnailWorker::forget(const void* requester) {
  std::lock_guard lock(mutex_);
  std::erase_if(waiting_, [&](const Request& r) { return r.requester == requester; });
}

void ThumbnailWorker::serve_one() {
  Request next;
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || waiting_.empty()) return;  // forgotten, or already taken by another worker
    next = std::move(waiting_.front());
    waiting_.pop_front();
  }
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  const std::filesystem::path target = thumbnail_file(next.video);
  // Runs without the lock, so other threads can queue or forget requests meanwhile.
  Result<void> made = maker_(next.video, target);
  next.done(made ? Result<std::filesystem::path>(target) : Result<std::filesystem::path>(made.take_error()));
}

Result<void> ThumbnailWorker::first_picture_png(const std::string& video, const std::filesystem::path& target) {
  auto opened = VideoReader::open(video);
  if (!opened) return opened.take_error();
  VideoReader& reader = *opened.value();
  // A 1920 × 1080 video gets 512 / 1920 = 0.267 and becomes 512 × 288; a 300 × 200 one is capped
  // at 1.0 and keeps its size. The max(1, ...) below keeps a very thin video, say 4000 × 2, from
  // rounding to a height of 0.
  const double scale = std::min(1.0, static_cast<double>(kLargestSide) / std::max(reader.width(), reader.height()));
  reader.set_output_size(std::max(1, static_cast<int>(std::lround(reader.width() * scale))),
                         std::max(1, static_cast<int>(std::lround(reader.height() * scale))));
  VideoFrame picture;
  auto read = reader.read_frame(picture);
  if (!read) return read.take_error();
  if (!read.value()) return Result<void>::failure("'" + video + "' holds no picture that can be decoded");
  const Bitmap bitmap = Bitmap::from_top_down(picture.pixels.data(), picture.width, picture.height);
  return ImageCodec::write_png(bitmap, target);
}

}  // namespace gr
