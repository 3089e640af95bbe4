#pragma once
// Keeps a loop that runs on the wall clock at most `frames_per_second` frames a second: `wait()`
// sleeps until the next frame is due. A loop that falls behind is not made to catch up with a
// burst of short frames; it simply goes on from now.
#include <chrono>

namespace gr {

class FramePacer {
 public:
  explicit FramePacer(double frames_per_second = 30);
  void wait();

 private:
  std::chrono::steady_clock::duration frame_;
  std::chrono::steady_clock::time_point next_;
};

}  // namespace gr
