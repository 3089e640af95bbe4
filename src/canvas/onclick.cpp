/*
 * Turns a click into the event "y" for the object's own graph.
 */
#include "canvas/onclick.h"

#include "canvas/GraphEvents.h"

namespace gr {

void onclick::on_pointer_click(PointerEventData&) { send_to_graph_on(game_object(), "y", "the button"); }

}  // namespace gr
