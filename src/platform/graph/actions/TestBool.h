#pragma once
// Standard action: fires `isTrue` or `isFalse` by a bool's value, then finishes; with
// `everyFrame` it tests again each frame (and does not finish) until one of the events leaves the
// state.
//
//   value       bool
//   isTrue      event
//   isFalse     event
//   everyFrame  plain bool
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class TestBool : public Action {
 public:
  BoolParam value;
  EventParam is_true;
  EventParam is_false;
  bool every_frame = false;

  void reset() override;
  void on_enter() override;
  void on_update() override;
};

}  // namespace gr
