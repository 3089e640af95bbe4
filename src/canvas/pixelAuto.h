#pragma once
// `pixelAuto`: sets the UI event system's drag threshold from the screen's density, so that a
// touch becomes a drag after the same distance on the finger whatever the phone.
//
// threshold = referencePixelDrag × (dpi / referenceDPI), in single precision, rounded to the
// nearest whole pixel with halves going to the even one: 13 at 160 dpi, 26 at 320, 38 at 480 with
// the defaults. A density of 0 (unknown) gives 0, so any movement starts a drag. With `runOnAwake`
// it runs at creation with the density the screen reports.
//
// Scene names: eventSystem (EventSystem), referenceDPI (int, 100), referencePixelDrag (float, 8),
// runOnAwake (bool, true); operation UpdatePixelDrag(screenDpi).
#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/ui/EventSystem.h"

namespace gr {

class pixelAuto : public Component {
 public:
  static constexpr const char* kNoEventSystem =
      "Trying to set pixel drag for adapting to screen dpi, but there is no event system assigned to the script";

  Ref<EventSystem> event_system;
  int reference_dpi = 100;
  float reference_pixel_drag = 8;
  bool run_on_awake = true;

  void update_pixel_drag(float screen_dpi);
  void awake() override;
};

}  // namespace gr
