/*
 * Measures time as the supplied function's current reading minus the one taken at construction.
 */
#include "platform/video/EngineRecordingClock.h"

#include <stdexcept>
#include <utility>

namespace gr {

EngineRecordingClock::EngineRecordingClock(std::function<double()> now) : now_(std::move(now)) {
  // Checked before the first call, which on an empty function would throw std::bad_function_call
  // instead.
  if (!now_) throw std::invalid_argument("EngineRecordingClock needs a time function, got none");
  origin_ = now_();
}

double EngineRecordingClock::seconds() const { return now_() - origin_; }

}  // namespace gr
