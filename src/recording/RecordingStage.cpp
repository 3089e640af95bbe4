#include "recording/RecordingStage.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "recording/CaptureTarget.h"
#include "recording/Record.h"

namespace gr {

Vec3 stage_scale(Vec3 scene_scale, Vec2 size) {
  if (size.y <= 720) return scene_scale;
  const float k = 720 / size.y;
  return {scene_scale.x * k, scene_scale.y * k, scene_scale.z};
}

void RecordingStage::awake() {
  // Where the interface shows the composition and the camera: what restore() goes back to.
  if (Canvas* canvas = composition.get()) {
    composition_position_ = canvas->transform().position();
    composition_scale_ = canvas->transform().local_scale();
  }
  if (Camera* camera = recording_camera.get()) {
    camera_position_ = camera->transform().position();
    // Between recordings nobody looks at what the recording camera sees.
    camera->set_enabled(false);
  }
}

void RecordingStage::prepare() {
  // A tap on an item holds the scene's time for a few seconds; a recording asked for meanwhile
  // plays at once instead of beginning with that pause.
  engine().set_time_scale(1);
  if (Camera* camera = recording_camera.get()) {
    camera->transform().set_position(camera_position_);
    camera->set_enabled(true);
  }
  if (CaptureTarget* target = capture_target.get()) {
    target->set_stop_requested(false);
    // The aspect may have changed since the last recording: take the board's again.
    target->init();
  }
  prepared_ = true;
  show_progress(0, "Recording");
}

void RecordingStage::restore() {
  if (Canvas* canvas = composition.get()) {
    canvas->set_render_mode(RenderMode::WorldSpace);
    canvas->world_camera = stage_camera.get();
    canvas->transform().set_position(composition_position_);
    const RectLayout* rect = canvas->transform().rect_if();
    canvas->transform().set_local_scale(rect ? stage_scale(composition_scale_, rect->size_delta) : composition_scale_);
  }
  if (CaptureTarget* target = capture_target.get()) {
    target->set_stop_requested(false);
    target->init();  // the camera draws into the capture texture again, not onto the screen
  }
  if (Camera* camera = recording_camera.get()) {
    camera->transform().set_position(camera_position_);
    camera->set_enabled(false);
  }
  if (GameObject* hidden = ObjectHandle(hidden_during_recording).get()) hidden->set_active(true);
  prepared_ = false;
  progress_ = -1;
}

// The share of the composition's animation played so far (0 when nothing plays).
float RecordingStage::capture_share() const {
  const Record* controller = record.get();
  if (!controller) return 0;
  const Animator* animator = controller->animator();
  if (!animator || !animator->is_playing()) return 0;
  const std::string state = animator->current_state();
  for (const AnimatorState& s : animator->states) {
    if (s.name != state || !s.clip || s.clip->length <= 0) continue;
    return static_cast<float>(std::clamp(animator->state_time() / s.clip->length, 0.0, 1.0));
  }
  return 0;
}

void RecordingStage::show_progress(float fraction, const std::string& what) {
  progress_ = fraction;
  if (Text* label = status.get()) label->text = what + " " + std::to_string(static_cast<int>(std::lround(fraction * 100))) + " %";
  if (Image* bar = progress_bar.get()) bar->transform().set_local_scale({fraction, 1, 1});
}

void RecordingStage::update() {
  if (!prepared_) return;
  const Record* controller = record.get();
  if (!controller) return;
  if (controller->saving_gif()) {
    show_progress(controller->save_progress() / 100.0f, "Saving the GIF");
  } else if (controller->animation_running()) {
    show_progress(capture_share(), controller->recording_gif() ? "Capturing frames" : "Recording");
  }
}

}  // namespace gr
