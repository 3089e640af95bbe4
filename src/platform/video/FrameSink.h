#pragma once
// Something that takes rendered frames one at a time: the plain interface through which a camera
// input (or a test, or a benchmark) feeds a recorder.
//
// Frame layout: RGBA8, 4 bytes a pixel, rows packed without padding (`width * 4` bytes a row),
// TOP ROW FIRST. A renderer whose read-back gives the bottom row first must flip before handing
// the frame over, or hand its rows over as they lie with `commit_rows` and a negative row step.
// `timestamp` is in seconds on the recording clock (RecordingClock::seconds).
//
// The pixels are copied before `commit_frame` returns, so the caller may reuse its buffer at once.
// `commit_frame` may block for a while to apply back-pressure (see the implementation).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/engine/Result.h"

namespace gr {

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  virtual Result<void> commit_frame(std::span<const std::uint8_t> rgba, int width, int height,
                                   double timestamp) = 0;

  // The same frame given row by row where it lies: `top_row` is the first pixel of the picture's
  // top row, and each row below it starts `row_step` bytes after the one above (negative for a
  // picture stored bottom row first; at least `width * 4` either way). A sink that copies the
  // frame anyway (Mp4Recorder) takes the rows straight into its own buffer, which saves the caller
  // a flip into a buffer of its own; this default packs them and calls `commit_frame`. Dangers:
  // all `height` rows must be readable.
  virtual Result<void> commit_rows(const std::uint8_t* top_row, std::ptrdiff_t row_step, int width,
                                  int height, double timestamp);

  // Says that the next frame handed over holds the pixels of the one handed over just before it
  // (the renderer kept its picture: RenderPipeline.h). A sink may then spare itself comparing
  // them; the frame is still handed over and taken as any other. The default does nothing.
  virtual void next_frame_repeats() {}

 private:
  std::vector<std::uint8_t> packed_;  // the default's buffer, kept between frames
};

}  // namespace gr
