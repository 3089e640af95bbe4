/*
 * Turns a click into a named graph event.
 */
#include "canvas/onclick.h"

#include <stdexcept>

#include "canvas/GraphEvents.h"
#include "platform/engine/GameObject.h"

namespace gr {

void onclick::on_pointer_click(PointerEventData&) {
  if (!interactable) return;
  // The id tells an unset target, which falls back to the button, from a vanished one, which
  // throws.
  if (target.ref().id != 0) {
    GameObject* receiver = target.get();
    if (!receiver) throw std::runtime_error("the button's target is gone: \"" + event_name + "\" not sent");
    send_to_graph_on(*receiver, event_name, "the button's target");
    return;
  }
  send_to_graph_on(game_object(), event_name, "the button");
}

}  // namespace gr
