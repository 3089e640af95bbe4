#pragma once
// `pixelAuto`: sets the UI event system's drag threshold from the screen's density, so that a
// touch becomes a drag after the same distance on the finger whatever the phone.
//
// threshold = referencePixelDrag × (dpi / referenceDPI), in single precision, rounded to the
// nearest whole pixel with halves going to the even one: 13 at 160 dpi, 26 at 320, 38 at 480 with
// the defaults. A density of 0 (unknown) gives 0, so any movement starts a drag. With `runOnAwake`
// it runs at creation with the density the screen reports.
//
// Scene names: eventSystem (EventSystem; when the scene does not set it, the event system on the
// same object, as an editor fills it in when the component is added), referenceDPI (int, 100),
// referencePixelDrag (float, 8), runOnAwake (bool, true); operation UpdatePixelDrag(screenDpi).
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

  // The scene's way in: a value set here, even none, is kept instead of the default.
  Ref<EventSystem> get_event_system() const { return event_system; }
  void set_event_system(Ref<EventSystem> events) {
    event_system = events;
    event_system_given_ = true;
  }

 private:
  bool event_system_given_ = false;
};

}  // namespace gr
