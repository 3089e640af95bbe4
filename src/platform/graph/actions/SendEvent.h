#pragma once
// Standard action: sends an event by name to the graph on an object (its first state graph),
// then finishes. Sent to its own graph, the event waits until the action's callback returns.
//
//   target     owner-or-object: the object whose graph gets the event (default: the graph's own)
//   eventName  string: any name; the receiving graph ignores it if its state has no transition
// A missing object or an object without a graph is logged as a warning.
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class SendEvent : public Action {
 public:
  OwnerOrObject target;
  StringParam event_name;

  void reset() override;
  void on_enter() override;
  std::string check() const override;
};

}  // namespace gr
