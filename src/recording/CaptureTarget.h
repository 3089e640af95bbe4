#pragma once
// The capture target: the render texture `rt` that every recording takes its size from and that
// the GIF frame recorder samples. A component on the canvas camera's object (the converter view
// derives from it); `init` makes a new target from the engine's pool — 1280 × 720, or 720 × 720
// when the board's "square" is true — and makes it the render target of `cam`.
//
// `stopNow` is the end-of-recording signal: the scene (its graph or an animation event) sets it
// when the composition's animation has played; the recording controller waits for it.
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
  Ref<Camera> cam;
  bool stopNow = false;
  RenderTexturePtr rt;
  int height = 1080;  // nominal output height; sizes nothing
  int width = 1920;   // nominal output width (1080 when square); sizes nothing

  void init();

  void start() override { init(); }
  void on_enable() override;

 private:
  bool started_once_ = false;
};

}  // namespace gr
