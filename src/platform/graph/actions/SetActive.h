#pragma once
// Standard action: activates or deactivates a scene object, then finishes. Deactivating the
// graph's own object stops the graph itself (its state is left at once).
//
//   target    owner-or-object
//   activate  bool (default true)
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class SetActive : public Action {
 public:
  OwnerOrObject target;
  BoolParam activate;

  void reset() override;
  void on_enter() override;
};

}  // namespace gr
