#pragma once
// The converter view: a component on the canvas camera's object that owns the capture target
// (`cam`, `stopNow`, `rt`, `width`, `height`, `init`; see CaptureTarget). Turning a video into a
// GIF through the same capture path is built on this class.
#include <string>

#include "recording/CaptureTarget.h"

namespace gr {

class myView : public CaptureTarget {
 public:
  // Waits 1 second, then asks the media scanner to index `localpath` (started when a converted
  // GIF is saved).
  Routine refreshDB(std::string localpath);
};

void register_media_types();

}  // namespace gr
