#pragma once
// Standard action: works out `first <operation> second` with floats, stores it, then finishes.
//
//   first, second  float
//   operation      plain string: add, subtract, multiply, divide, remainder (of the division
//                  towards zero, with the sign of `first`), min, max
//   storeResult    float, output (may be the same variable as `first`)
//
// Dividing by zero, and a result that is not a finite number (an overflow, an input that is not
// a number), are errors in the log; nothing is stored. The loader refuses an unknown operation.
#include <string>

#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class FloatOperation : public Action {
 public:
  FloatParam first;
  FloatParam second;
  std::string operation = "add";
  FloatParam store_result;

  void reset() override;
  void on_enter() override;
  std::string check() const override;
};

}  // namespace gr
