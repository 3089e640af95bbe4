#pragma once
// Graph action `checkfolder`: tells the graph whether the work folder exists.
//
// On entering its state it writes the work folder's slash form into `inputFolder`, then fires
// `yes` if that folder exists and `no` if it does not. It never finishes and never creates the
// folder, so the graph needs a transition for each event. The data folder comes from the
// engine's Storage service at that moment.
//
// Parameters, in order: inputFolder (string, output), yes (event), no (event).
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class checkfolder : public Action {
 public:
  StringParam input_folder;
  EventParam yes;
  EventParam no;

  void reset() override;
  void on_enter() override;
};

}  // namespace gr
