#pragma once
// The rounding the GIF side uses for frame timing, and the GIF recorder's frame-delay rule.
//
// "To the nearest integer" here always sends a value halfway between two integers to the even one
// (62.5 → 62, 13.5 → 14), which is what keeps 8 frames per second at 12 hundredths (125 ms).
#include <cmath>

namespace gr {

inline long long round_half_even(double value) {
  const double floor = std::floor(value);
  const double diff = value - floor;
  auto result = static_cast<long long>(floor);
  if (diff > 0.5 || (diff == 0.5 && (result % 2) != 0)) ++result;
  return result;
}

// Milliseconds between frames captured at `frames_per_second` (> 0), as the recorder hands them to
// `GifEncoder::SetDelay`: the frame time 1 / fps in single precision, times 1000, to the nearest
// integer. 8 fps gives 125 ms (12 hundredths in the file).
inline int recorder_frame_delay_ms(int frames_per_second) {
  const float time_per_frame = 1.0f / static_cast<float>(frames_per_second);
  return static_cast<int>(round_half_even(static_cast<double>(time_per_frame * 1000.0f)));
}

}  // namespace gr
