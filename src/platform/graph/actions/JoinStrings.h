#pragma once
// Standard action: joins texts into one string, then finishes.
//
//   parts        list: values or variables (strings, ints, floats, bools: their text as SetText
//                writes it), read at the moment the state is entered
//   separator    string: put between two parts (default empty)
//   storeResult  string, output
//
// A part of a kind without text (an object, an array) is an error in the log; nothing is stored.
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"
#include "platform/graph/ParamList.h"

namespace gr {

class JoinStrings : public Action {
 public:
  ParamList parts;
  StringParam separator;
  StringParam store_result;

  void reset() override;
  void on_enter() override;
};

}  // namespace gr
