/*
 * Default route for frames given row by row: validates size and step, packs the rows top first,
 * then passes them to commit_frame.
 */
#include "platform/video/FrameSink.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace gr {

Result<void> FrameSink::commit_rows(const std::uint8_t* top_row, std::ptrdiff_t row_step, int width,
                                   int height, double timestamp) {
  if (width <= 0 || height <= 0)
    return Result<void>::failure("frame sink: a frame of " + std::to_string(width) + "x" + std::to_string(height) +
                                " has no pixels");
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  // The magnitude is tested so that a negative step passes; a width of 100 needs at least 400
  // either way.
  if (!top_row || static_cast<std::size_t>(std::abs(row_step)) < row_bytes)
    return Result<void>::failure("frame sink: rows of " + std::to_string(width) + " pixels need a row step of at least " +
                                std::to_string(row_bytes) + " bytes, got " + std::to_string(row_step));
  packed_.resize(row_bytes * static_cast<std::size_t>(height));
  // With a step of -400, row 1 is read 400 bytes before top_row and written at byte 400.
  for (int y = 0; y < height; ++y)
    std::memcpy(packed_.data() + static_cast<std::size_t>(y) * row_bytes, top_row + y * row_step, row_bytes);
  return commit_frame(packed_, width, height, timestamp);
}

}  // namespace gr
