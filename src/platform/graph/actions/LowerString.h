#pragma once
// Standard action: writes a string in lower case, then finishes. Capitals of the Latin (ASCII,
// Latin-1 and Latin Extended-A), Greek and Cyrillic alphabets become small letters; every other
// character, and bytes that are not UTF-8, stay as they are.
//
//   text         string
//   storeResult  string, output (may be the same variable as `text`)
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class LowerString : public Action {
 public:
  StringParam text;
  StringParam store_result;

  void reset() override;
  void on_enter() override;

  // The small letter of `c` (itself when it is none of the capitals above).
  static char32_t lower(char32_t c);
};

}  // namespace gr
