/*
 * Looks up the target object and its first state graph on entry and sends that graph the named
 * event. Both dead ends log a warning, and finish() follows on every path.
 */
#include "platform/graph/actions/SendEvent.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/graph/StateGraph.h"

namespace gr {

void SendEvent::reset() {
  target.use_owner();
  eventName = std::string();
}

std::string SendEvent::check() const {
  // Only an empty constant is refused; a bound name is read when the state is entered.
  if (!eventName.is_bound() && eventName.get().empty()) return "name the event to send in \"eventName\"";
  return {};
}

void SendEvent::on_enter() {
  const std::string name = eventName.get();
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
