#pragma once
// Standard action: compares two strings, stores whether they are equal, fires `equal` or
// `notEqual`, then finishes.
//
//   first, second  string
//   ignoreCase     plain bool: compare ASCII letters without regard to case
//   storeResult    bool, output
//   equal          event
//   notEqual       event
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class CompareStrings : public Action {
 public:
  StringParam first;
  StringParam second;
  bool ignore_case = false;
  BoolParam store_result;
  EventParam equal;
  EventParam not_equal;

  void reset() override;
  void on_enter() override;
};

}  // namespace gr
