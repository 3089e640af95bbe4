#pragma once
// Feeds a recorder with every frame that a list of cameras renders, stamped by a recording
// clock. It attaches a small hook component to each camera's object; from then on, after each
// render of that camera, the camera's picture at the recorder's size is committed to the sink
// top row first, handed over row by row where it lies (`FrameSink::commit_rows`: the recorder's
// copy into its queue is the only one). When the camera's own target has another size (a screen
// camera, say), the camera is rendered once more into a texture of the recorder's size for the
// frame. A picture whose version has not moved since the frame before (the renderer kept it) is
// announced to the sink as a repeat (FrameSink::next_frame_repeats). `dispose()` (or the
// destructor) detaches the hooks: no more frames.
//
// Main thread only. The sink and the clock must outlive the input.
#include <memory>
#include <vector>

#include "platform/engine/Handles.h"

namespace gr {

class Camera;
class FrameSink;
class RecordingClock;

class CameraInput {
 public:
  CameraInput(FrameSink& sink, const RecordingClock& clock, const std::vector<Camera*>& cameras, int width,
              int height);
  ~CameraInput();
  CameraInput(const CameraInput&) = delete;
  CameraInput& operator=(const CameraInput&) = delete;

  void dispose();
  // Frames the sink took so far. A commit the sink refuses is not counted; the first is logged.
  long frames() const { return *frames_; }

 private:
  std::vector<ComponentRef> taps_;
  std::shared_ptr<long> frames_ = std::make_shared<long>(0);
};

}  // namespace gr
