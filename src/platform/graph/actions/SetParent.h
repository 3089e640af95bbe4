#pragma once
// Standard action: moves a scene object under another one (last among its new siblings), then
// finishes. Without a parent the object becomes a root of its scene. With keepWorldPosition (the
// default) it stays where it is in the world; otherwise its local position is kept. Making an
// object a child of itself or of its own descendant is refused with an error and does not finish.
//
//   target             owner-or-object
//   parent             scene object (empty: none)
//   keepWorldPosition  bool (default true)
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class SetParent : public Action {
 public:
  OwnerOrObject target;
  ObjectParam parent;
  BoolParam keep_world_position;

  void reset() override;
  void on_enter() override;
};

}  // namespace gr
