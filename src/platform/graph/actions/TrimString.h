#pragma once
// Standard action: removes the white space at both ends of a string, then finishes. White space:
// space, tab, line feed, carriage return, vertical tab, form feed, the no-break space (U+00A0),
// the ideographic space (U+3000) and the byte-order mark (U+FEFF). Space inside is kept.
//
//   text         string
//   storeResult  string, output (may be the same variable as `text`)
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class TrimString : public Action {
 public:
  StringParam text;
  StringParam store_result;

  void reset() override;
  void on_enter() override;
};

}  // namespace gr
