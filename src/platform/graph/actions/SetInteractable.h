#pragma once
// Standard action: lets a UI element take the pointer or not, then finishes. Every component of
// the target whose registered type has the bool field "interactable" (`Slider`, the button
// `onclick`, ...) gets the value; one that is not interactable ignores presses, drags and clicks
// but is still drawn. To hide an element, use `SetActive`.
//
//   target        owner-or-object
//   interactable  bool (default true)
//
// A target with no such component is a warning in the log.
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class SetInteractable : public Action {
 public:
  OwnerOrObject target;
  BoolParam interactable;

  void reset() override;
  void on_enter() override;
};

}  // namespace gr
