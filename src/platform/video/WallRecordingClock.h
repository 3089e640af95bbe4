#pragma once
// A recording clock on the steady wall clock: seconds of real time since creation. Used when a
// recording runs in real time (the window, `--realtime`).
#include <chrono>

#include "platform/video/RecordingClock.h"

namespace gr {

class WallRecordingClock final : public RecordingClock {
 public:
  WallRecordingClock();
  double seconds() const override;

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace gr
