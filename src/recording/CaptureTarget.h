#pragma once
// The capture target: the render texture that every recording takes its size from and that the GIF
// frame recorder samples. A component on the canvas camera's object (the converter view derives from
// it, and a conversion replaces the texture with its own); it is the one owner of that texture.
//
// `init` makes a new capture texture from the engine's pool — 1280 × 720, 720 × 720 when the
// board's "square" is true, 720 × 1280 when its "story" is (Aspect.h) — and makes it the render
// target of the capture camera, whose view it fits to the texture's height. A GIF recording
// borrows a half-size texture instead (`use_half_size`) and gives it back with `restore`, after which
// the full-size texture is the capture texture again.
//
// Every capture texture is marked as one (RenderTexture::capture): cameras drawing into it leave the
// editor-only layer out, so handles and selection frames never reach a recording.
//
// The stop request is the end-of-recording signal: the scene (its graph or an animation event) sets
// it when the composition's animation has played; the recording controller waits for it.
#include <optional>

#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/render/RenderTexture.h"

namespace gr {

class Board;
class Camera;

// Writes the board's float "screen" to the log (the value only), as the view and the recording
// controller both do when they start.
void log_screen_value(Board& board);

class CaptureTarget : public Component {
 public:
  // A new full-size capture texture, drawn into by the capture camera (the old one is not used again).
  void init();

  // The texture recordings capture: null before `init`.
  const RenderTexturePtr& texture() const { return texture_; }
  bool stop_requested() const { return stop_requested_; }
  // The camera that draws into the capture texture (null when unset or gone).
  Camera* camera() const;
  // Nominal output size set with every new texture (1920 × 1080, 1080 × 1080 or 1080 × 1920);
  // sizes nothing.
  int nominal_width() const { return nominal_width_; }
  int nominal_height() const { return nominal_height_; }
  void set_stop_requested(bool stop) { stop_requested_ = stop; }

  // For a GIF recording: a half-size texture from the pool becomes the capture texture and `camera`
  // draws into it. Returns it. Calling it again first restores.
  const RenderTexturePtr& use_half_size(Camera& camera);
  // Ends `use_half_size`: the half-size texture goes back to the pool, its camera draws into what it
  // drew into before and the full-size texture is the capture texture again. Does nothing without
  // one.
  void restore();
  bool using_half_size() const { return full_size_ != nullptr; }

  void start() override { init(); }
  void on_enable() override;

 protected:
  // A capture texture made elsewhere (a conversion's) replaces the current one, with its nominal
  // output size.
  void replace_texture(RenderTexturePtr texture, int nominal_width, int nominal_height);

 private:
  friend void register_recording_types();

  Ref<Camera> camera_;             // draws into the capture texture
  bool stop_requested_ = false;
  RenderTexturePtr texture_;
  RenderTexturePtr full_size_;     // kept while a half-size texture stands in
  Ref<Camera> half_size_camera_;   // draws into the half-size texture
  RenderTexturePtr camera_target_before_;  // what it drew into before
  int nominal_height_ = 1080;      // set with every new texture; sizes nothing
  int nominal_width_ = 1920;       // 1080 when square; sizes nothing
  // The capture camera's orthographicSize as the scene gave it, for a 720-high texture.
  std::optional<float> orthographic_size_720_;
  bool started_once_ = false;
};

}  // namespace gr
