#pragma once
// Standard action: works out `first <operation> second` with ints, stores it, then finishes.
//
//   first, second  int
//   operation      plain string: add, subtract, multiply, divide (whole part, towards zero),
//                  remainder (with the sign of `first`), min, max
//   storeResult    int, output (may be the same variable as `first`)
//
// Dividing by zero, and a result outside the int range, are errors in the log; nothing is
// stored. The loader refuses an unknown operation.
#include <string>

#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class IntOperation : public Action {
 public:
  IntParam first;
  IntParam second;
  std::string operation = "add";
  IntParam store_result;

  void reset() override;
  void on_enter() override;
  std::string check() const override;
};

}  // namespace gr
