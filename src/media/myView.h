#pragma once
// The converter view: a component on the canvas camera's object that owns the capture target
// (`cam`, `stopNow`, `rt`, `width`, `height`, `init`; see CaptureTarget). Turning a video into a
// GIF through the same capture path is built on this class.
#include "recording/CaptureTarget.h"

namespace gr {

class myView : public CaptureTarget {};

void register_media_types();

}  // namespace gr
