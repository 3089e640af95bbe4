#pragma once
// Graph action `despawn`: hands an item back to the object pool and finishes at once.
//
// An empty `gameObect` (or one whose object is gone) is set to the graph's own object first, which
// is then the one handed back; an object the pool never handed out is destroyed instead.
//
// Parameters: gameObect (scene object).
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class despawn : public Action {
 public:
  ObjectParam item;

  void reset() override;
  void on_enter() override;
};

}  // namespace gr
