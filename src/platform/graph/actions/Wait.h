#pragma once
// Standard action: waits a number of seconds, then fires `finishEvent` and finishes.
//
//   time         float: seconds; 0 or less goes on at once
//   realTime     bool: wait in real (unscaled) time, which runs on while the time scale is 0
//   finishEvent  event
// The wait is a routine of the action: leaving the state early stops it.
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class Wait : public Action {
 public:
  FloatParam time;
  BoolParam real_time;
  EventParam finish_event;

  void reset() override;
  void on_enter() override;

 private:
  Routine wait(double duration, bool real);
};

}  // namespace gr
