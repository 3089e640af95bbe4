#pragma once
// Standard action: cuts out the text between two markers, e.g. the link between "<link>" and
// "</link>" of an image host's reply, then finishes.
//
//   text         string
//   start        string: the opening marker (its first occurrence); empty: the text's start
//   end          string: the closing marker (its first occurrence after the opening one);
//                empty: the text's end
//   storeResult  string, output: the text between, without the markers
//   found        event: both markers were there (the result is stored)
//   notFound     event: a marker is missing; nothing is stored
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class GetStringBetween : public Action {
 public:
  StringParam text;
  StringParam start;
  StringParam end;
  StringParam store_result;
  EventParam found;
  EventParam not_found;

  void reset() override;
  void on_enter() override;
};

}  // namespace gr
