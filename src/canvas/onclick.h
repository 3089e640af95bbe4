#pragma once
// `onclick`: makes any UI element a button. A click (press and release on the element, not taken
// over by a drag) sends `eventName` ("y" unless the scene names another) to the first state graph
// on `target`, or on the button's own object when no target is set, so one screen's graph can
// hear each of its buttons by name. An object without a graph is an error in the log; a target
// that is gone is too. A button that is not `interactable` ignores clicks.
//
// Scene names: eventName (string), target (object), interactable (bool).
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/engine/PointerEvents.h"

namespace gr {

class onclick : public Component, public IPointerClickHandler {
 public:
  std::string event_name = "y";
  ObjectHandle target;
  bool interactable = true;

  void on_pointer_click(PointerEventData& event) override;
};

}  // namespace gr
