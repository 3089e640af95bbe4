#pragma once
// A recording clock that reads a time function, typically the engine's unscaled time, and counts
// from the value that function had when the clock was made.
//
// Danger: the function is called on every `seconds()`; it must stay valid as long as the clock
// lives (capture nothing that dies earlier). A function going backwards gives negative seconds,
// which a recorder treats as frames that are not after the previous one.
#include <functional>

#include "platform/video/RecordingClock.h"

namespace gr {

class EngineRecordingClock final : public RecordingClock {
 public:
  // `now` returns seconds on any fixed origin; it must not be empty (throws std::invalid_argument).
  explicit EngineRecordingClock(std::function<double()> now);
  double seconds() const override;

 private:
  std::function<double()> now_;
  double origin_;
};

}  // namespace gr
