#pragma once
// Graph action `SetSort`: brings an item in front of its siblings.
//
// On entering its state `myOwner` is set to the graph's own object; the target is `targetSort`, or
// the graph's own object when that holds none. One frame later a target that is a UI element
// becomes the last child of its parent, so it is drawn over every sibling; then the action
// finishes. A target without a rectangle changes nothing. Each entry reads `targetSort` afresh.
//
// Parameters: myOwner (owner-or-object), targetSort (scene object).
#include "platform/engine/Handles.h"
#include "platform/graph/Action.h"
#include "platform/graph/OwnerOrObject.h"
#include "platform/graph/Param.h"

namespace gr {

class SetSort : public Action {
 public:
  OwnerOrObject owner_object;
  ObjectParam target;

  void reset() override;
  void on_enter() override;

 private:
  Routine bring_to_front();
};

}  // namespace gr
