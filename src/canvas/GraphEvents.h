#pragma once
// Sending an event to the graph on an object, as the canvas components do it: the object's first
// state graph gets the event; an object without one is an error that names the object and the
// role it plays (`role`: "scaleOBJ", "rippleObj", ...), thrown so that it ends the caller's step.
#include <string_view>

namespace gr {

class GameObject;

void send_to_graph_on(GameObject& object, std::string_view event, std::string_view role);

}  // namespace gr
