/*
 * Runs a source of frames on its own thread into a fixed set of reused slots, while a consumer
 * asks for them by running number. Frame n lives in slot n % slots: the reader stalls until
 * `release` frees that slot, and `acquire` stalls until the frame is read, the source ends or
 * `cancel` is called.
 */
#include "recording/gif/FrameRing.h"

#include <stdexcept>

namespace gr {

FrameRing::FrameRing(Source source, std::size_t slots, ThreadPriority priority, const std::string& name)
    : source_(std::move(source)), frames_(slots), free_(slots, true) {
  if (slots == 0) throw std::invalid_argument("a frame ring needs at least one slot");
  if (!source_) throw std::invalid_argument("a frame ring needs a source of frames");
  reader_ = std::make_unique<WorkerThread>(name, priority, [this] { read_all(); });
}

FrameRing::~FrameRing() {
  cancel();
  reader_.reset();
}

void FrameRing::cancel() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
}

void FrameRing::read_all() {
  for (std::size_t index = 0;; ++index) {
    const std::size_t slot = index % frames_.size();
    {
      std::unique_lock lock(mutex_);
      // With 3 slots, frame 3 waits here until frame 0 is released.
      changed_.wait(lock, [&] { return stop_ || free_[slot]; });
      if (stop_) return;
      free_[slot] = false;
    }
    bool got = false;
    std::exception_ptr error;
    try {
      // Filled without the lock, so the consumer can go on meanwhile; the slot was marked taken
      // above.
      got = source_(frames_[slot]);
    } catch (...) {
      error = std::current_exception();
    }
    {
      std::lock_guard lock(mutex_);
      if (got) {
        ++read_;
      } else {
        free_[slot] = true;
        error_ = error;
        ended_ = true;
      }
    }
    changed_.notify_all();
    if (!got) return;
  }
}

const GifFrame* FrameRing::acquire(std::size_t index) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return read_ > index || ended_ || stop_; });
  if (stop_) return nullptr;
  if (index < read_) return &frames_[index % frames_.size()];
  // Earlier frames are still handed out; only the number that failed gets the error.
  if (error_ && index == read_) std::rethrow_exception(error_);
  return nullptr;
}

void FrameRing::release(std::size_t index) {
  {
    std::lock_guard lock(mutex_);
    free_[index % frames_.size()] = true;
  }
  changed_.notify_all();
}

std::size_t FrameRing::frames_read() const {
  std::lock_guard lock(mutex_);
  return read_;
}

}  // namespace gr
