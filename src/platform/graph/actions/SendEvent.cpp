/*
 * Finds the first state graph on the target object and sends it the event by name. A missing
 * object or graph gives a warning, and the action finishes on each path.
 */
#include "platform/graph/actions/SendEvent.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/graph/StateGraph.h"

namespace gr {

void SendEvent::reset() {
  target.use_owner();
  event_name = std::string();
}

std::string SendEvent::check() const {
  // Only an empty constant is refused; a bound variable may get its text later, before the state
  // is entered.
  if (!event_name.is_bound() && event_name.get().empty()) return "name the event to send in \"eventName\"";
  return {};
}

void SendEvent::on_enter() {
  const std::string name = event_name.get();
  GameObject* object = resolve(target);
  if (!object) {
    Log::warning(describe() + ": event '" + name + "' not sent: the target object is not set or is gone");
  } else if (StateGraph* g = first_graph(*object)) {
    g->send_event(name);
  } else {
    Log::warning(describe() + ": event '" + name + "' not sent: '" + object->path() + "' has no state graph");
  }
  finish();
}

}  // namespace gr
