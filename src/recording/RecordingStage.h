#pragma once
// `RecordingStage`: keeps the app's interface around the recordings that `Record` and the
// converter view make, so a person can record again and again in one run.
//
// `Record` takes the composition canvas and the recording camera off the interface for a
// recording and leaves them where the recording had them; the converter view takes the recording
// camera for its own capture. The graph calls `prepare()` before `Record.getCap` (or the
// conversion) and `restore()` once the result is in:
//
//   prepare()   the capture target takes the board's aspect again (landscape 1280 × 720, square
//               720 × 720 or story 720 × 1280), its stop request is cleared, the recording
//               camera renders;
//               the time scale is 1 again (a tap on an item holds it at 0 for a while, which
//               would begin the recording with a still picture)
//   restore()   the composition canvas is back where it was, seen by the stage camera (a story
//               composition at stage_scale, which fits it into the same height); the
//               recording camera stops rendering (nothing watches it between recordings) and
//               `hiddenDuringRecording` is shown again
//
// While a recording or a conversion runs, `update()` writes its progress into `status` and scales
// `progressBar` horizontally (0..1): the share of the animation played while frames are
// captured, then the GIF's encoding. Main thread only.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/engine/Math.h"

namespace gr {

class Animator;
class Camera;
class Canvas;
class CaptureTarget;
class Image;
class Record;
class Text;
class myView;

// The scale at which the stage shows a composition canvas of `size` units when the scene shows a
// 720-high one at `scene_scale`: that scale, or for a taller canvas (a story) what brings it down
// to the same height.
Vec3 stage_scale(Vec3 scene_scale, Vec2 size);

class RecordingStage : public Component {
 public:
  Ref<Record> record;
  Ref<CaptureTarget> capture_target;
  Ref<Camera> recording_camera;
  Ref<Camera> stage_camera;
  Ref<Canvas> composition;
  ObjectRef hidden_during_recording;
  Ref<Text> status;
  Ref<Image> progress_bar;

  void awake() override;
  void update() override;

  void prepare();
  void restore();

  // 0..1: how far the running recording or conversion has come; -1 when none runs.
  float progress() const { return progress_; }

 private:
  float capture_share() const;
  void show_progress(float fraction, const std::string& what);

  Vec3 composition_position_{};
  Vec3 composition_scale_{1, 1, 1};
  Vec3 camera_position_{};
  bool prepared_ = false;
  float progress_ = -1;
};

}  // namespace gr
