/*
 * Paces a loop against a running due time, not a fixed sleep, so work done within a frame shortens
 * the wait that follows.
 */
#include "platform/engine/FramePacer.h"

#include <thread>

namespace gr {

// A rate of zero or less falls back to 30.
FramePacer::FramePacer(double frames_per_second)
    : frame_(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
          std::chrono::duration<double>(1.0 / (frames_per_second > 0 ? frames_per_second : 30)))),
      next_(std::chrono::steady_clock::now()) {}

void FramePacer::wait() {
  next_ += frame_;
  const auto now = std::chrono::steady_clock::now();
  if (next_ > now)
    std::this_thread::sleep_until(next_);
  else
    next_ = now;
}

}  // namespace gr
