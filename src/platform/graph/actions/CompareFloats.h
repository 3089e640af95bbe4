#pragma once
// Standard action: compares two floats and fires `equal` (they differ by no more than
// `tolerance`), `lessThan` or `greaterThan`, then finishes; with `everyFrame` it compares again
// each frame (and does not finish) until one of the events leaves the state.
//
//   first, second  float
//   tolerance      float (default 0: only the same number is equal); a negative one counts as 0
//   equal          event
//   lessThan       event
//   greaterThan    event
//   notANumber     event: one of them is not a number, so none of the three holds
//   everyFrame     plain bool
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class CompareFloats : public Action {
 public:
  FloatParam first;
  FloatParam second;
  FloatParam tolerance;
  EventParam equal;
  EventParam less_than;
  EventParam greater_than;
  EventParam not_a_number;
  bool every_frame = false;

  void reset() override;
  void on_enter() override;
  void on_update() override;

 private:
  void compare();
};

}  // namespace gr
