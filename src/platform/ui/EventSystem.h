#pragma once
// The UI event system: turns the queued pointer input (PointerInput.h) into calls of the pointer
// handler interfaces (PointerEvents.h has who gets what), once a frame in engine phase 1, and
// hands keyboard input (KeyboardInput.h) to the selected object (KeyEvents.h has who gets what).
// The first active EventSystem of the scene does the work; without one, pointer input and text
// are dropped and key presses go straight to the key shortcuts.
//
// `pixelDragThreshold` (pixels) decides when a held pointer starts a drag: at the first movement
// after which it lies at least that far from the press position (0: any movement).
#include <map>

#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/engine/KeyPress.h"
#include "platform/engine/PointerEvents.h"
#include "platform/ui/PointerInput.h"

namespace gr {

class EventSystem : public Component {
 public:
  int pixel_drag_threshold = 10;

  int drag_threshold() const { return pixel_drag_threshold; }
  void set_drag_threshold(int pixels) { pixel_drag_threshold = pixels < 0 ? 0 : pixels; }

  void process(const std::vector<PointerInputEvent>& events);
  // True while a pointer is down (between its press and its release).
  bool any_pointer_held() const;

  // The object keyboard input goes to: nullptr when none is selected, or when the selected one is
  // gone or inactive. A press on an element with a text-input or key handler selects it.
  GameObject* selected() const;
  void set_selected(GameObject* object) { selected_ = object; }

  // Keyboard delivery through the current event system (KeyEvents.h): text to the selection's
  // text-input handlers; a key to its key handlers, then, unused, to the key shortcuts. True when
  // a handler or a shortcut took it.
  static bool deliver_text(Engine& engine, const std::string& text);
  static bool deliver_key(Engine& engine, const KeyPress& key);

  // The event system that handles input now, or nullptr.
  static EventSystem* current(Engine& engine);

 private:
  struct Pointer {
    PointerEventData data;
    ObjectHandle press, drag;
    ComponentRef press_camera;
    bool held = false;
  };
  void press(Pointer& p, const PointerInputEvent& e);
  void move(Pointer& p, const PointerInputEvent& e);
  void release(Pointer& p, const PointerInputEvent& e);
  std::map<int, Pointer> pointers_;
  ObjectHandle selected_;
};

}  // namespace gr
