/*
 * Delivers an event to the first state graph found on an object, or throws with the role, the
 * object's path and the event name in the message.
 */
#include "canvas/GraphEvents.h"

#include <stdexcept>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/graph/StateGraph.h"

namespace gr {

void send_to_graph_on(GameObject& object, std::string_view event, std::string_view role) {
  StateGraph* graph = first_graph(object);
  if (!graph)
    throw std::runtime_error(std::string(role) + " '" + object.path() + "' has no state graph to send \"" +
                             std::string(event) + "\" to");
  graph->send_event(event);
}

}  // namespace gr
