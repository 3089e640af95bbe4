/*
 * Measures real seconds since construction on the steady clock, so setting the system time cannot
 * shift them.
 */
#include "platform/video/WallRecordingClock.h"

namespace gr {

WallRecordingClock::WallRecordingClock() : start_(std::chrono::steady_clock::now()) {}

double WallRecordingClock::seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

}  // namespace gr
