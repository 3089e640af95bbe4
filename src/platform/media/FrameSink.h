#pragma once
// Something that takes rendered frames one at a time: the plain interface through which a camera
// input (or a test, or a benchmark) feeds a recorder.
//
// Frame layout: RGBA8, 4 bytes a pixel, rows packed without padding (`width * 4` bytes a row),
// TOP ROW FIRST. A renderer whose read-back gives the bottom row first must flip before handing
// the frame over. `timestamp` is in seconds on the recording clock (RecordingClock::seconds).
//
// The pixels are copied before `commit_frame` returns, so the caller may reuse its buffer at once.
// `commit_frame` may block for a while to apply back-pressure (see the implementation).
#include <cstdint>
#include <span>

#include "platform/media/MediaResult.h"

namespace gr {

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual MediaStatus commit_frame(std::span<const std::uint8_t> rgba, int width, int height,
                                   double timestamp) = 0;
};

}  // namespace gr
