#pragma once
// Standard action: tells whether a string contains another, stores the answer, fires `isTrue` or
// `isFalse`, then finishes. Every string contains the empty string.
//
//   text         string
//   part         string: what to look for
//   ignoreCase   plain bool: ASCII letters match without regard to case
//   storeResult  bool, output
//   isTrue       event
//   isFalse      event
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class StringContains : public Action {
 public:
  StringParam text;
  StringParam part;
  bool ignore_case = false;
  BoolParam store_result;
  EventParam is_true;
  EventParam is_false;

  void reset() override;
  void on_enter() override;
};

}  // namespace gr
