#pragma once
// Standard action: puts a value into a text label (`Text`) as text, then finishes.
//
//   target  owner-or-object: the object with the label
//   value   variant: a string (as it is), an int, a float or a bool ("true"/"false")
//   format  plain string (default "{}"): the text, with "{}" standing for the value; "{:.N}"
//           writes a number with N digits after the point (0 to 9); "{{" and "}}" are braces
//
// A float without a precision is written in the shortest form that reads back the same (0.5,
// 12, 1e+20). The loader refuses a format with a brace that opens no placeholder or a precision
// it cannot read. A target without a label is a warning in the log.
#include <string>

#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class SetText : public Action {
 public:
  OwnerOrObject target;
  VariantParam value;
  std::string format = "{}";

  void reset() override;
  void on_enter() override;
  std::string check() const override;
};

}  // namespace gr
