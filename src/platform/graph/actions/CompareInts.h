#pragma once
// Standard action: compares two ints and fires `equal`, `lessThan` (first < second) or
// `greaterThan`, then finishes; with `everyFrame` it compares again each frame (and does not
// finish) until one of the events leaves the state, e.g. to wait for a count to reach a value.
//
//   first, second  int
//   equal          event
//   lessThan       event
//   greaterThan    event
//   everyFrame     plain bool
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class CompareInts : public Action {
 public:
  IntParam first;
  IntParam second;
  EventParam equal;
  EventParam less_than;
  EventParam greater_than;
  bool every_frame = false;

  void reset() override;
  void on_enter() override;
  void on_update() override;

 private:
  void compare();
};

}  // namespace gr
