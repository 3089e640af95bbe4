#pragma once
// Component `checkBoollist`: collects yes/no step flags that the graphs add one at a time and
// tells the graph in `behavior` which way to go.
//
//   startlist()      empties the list (also when the object first wakes)
//   addbool(b)       appends b, then sends "next";  addbool1(b): appends b, then sends "next1"
//   chkNow()         routine: recordOK = some flag is true; one frame later, by recordOK (not the
//                    list): true sends "y", false empties the list and sends "recordChk"
//   chksNow()        the mirror: true empties the list and sends "!recordChk", false sends "yy"
//
// Flags added during the waiting frame are not part of that verdict; a change of recordOK made
// from outside in that frame decides it. Without a graph in `behavior` the list still changes and
// the operation stops with an error in the log.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"

namespace gr {

class StateGraph;

class checkBoollist : public Component {
 public:
  Ref<StateGraph> behavior;
  bool record_ok = false;

  void awake() override;

  void startlist();
  void addbool(bool b);
  void addbool1(bool b);
  Routine check_now();
  Routine checks_now();

  const std::vector<bool>& flags() const { return bbb; }

 private:
  void checkAgain();
  void checkAgain1();
  static bool isAlert(const std::vector<bool>& flags);
  std::vector<bool> bbb;
};

}  // namespace gr
