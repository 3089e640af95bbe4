#pragma once
// Standard action: goes on in the next frame: fires `sendEvent` and finishes one frame after the
// state was entered.
//
//   sendEvent  event
#include "platform/graph/Action.h"

namespace gr {

class NextFrame : public Action {
 public:
  EventParam event_to_send;

  void reset() override;
  void on_enter() override;

 private:
  Routine go_on();
};

}  // namespace gr
