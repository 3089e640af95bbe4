/*
 * Moves an item with the pointer and switches the engine's time scale between 0 and 1 around drags
 * and taps. Drag begin stores the offset that each later drag step subtracts; a tap runs the same
 * start and stop calls with a timed wait between them. The drag flag links both paths: dragging
 * sets it and the next click clears it.
 */
#include "canvas/dragIMG.h"

#include "canvas/GraphEvents.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/graph/StateGraph.h"
#include "platform/ui/UiGeometry.h"

namespace gr {

void dragIMG::start_click() {
  engine().set_time_scale(0);
  if (GameObject* o = scale_handle.get()) send_to_graph_on(*o, "y", "scaleOBJ");
  if (GameObject* o = rotate_handle.get()) send_to_graph_on(*o, "y", "rotateOBJ");
}

void dragIMG::stop_click() {
  engine().set_time_scale(1);
  if (GameObject* o = action_panel.get()) send_to_graph_on(*o, "n", "actionOBJ");
  if (GameObject* o = scale_handle.get()) send_to_graph_on(*o, "n", "scaleOBJ");
  if (GameObject* o = rotate_handle.get()) send_to_graph_on(*o, "n", "rotateOBJ");
}

void dragIMG::on_begin_drag(PointerEventData& event) {
  dragging_ = true;
  // The drag plane is the item's own rectangle, seen from the camera the press came from. A miss
  // keeps the offset of the previous drag.
  if (auto point = screen_point_to_world_in_rect(transform(), event.position, event.press_event_camera)) {
    // With the pointer at (5, 2, 0) and the item at (3, 1, 0) the offset is (2, 1, 0); a later
    // point (9, 2, 0) then puts the item at (7, 1, 0).
    grab_offset_ = *point - transform().position();
  }
  start_click();
}

void dragIMG::on_drag(PointerEventData& event) {
  dragging_ = true;
  if (auto point = screen_point_to_world_in_rect(transform(), event.position, event.press_event_camera))
    transform().set_position(*point - grab_offset_);
}

void dragIMG::on_end_drag(PointerEventData&) { stop_click(); }

void dragIMG::on_pointer_click(PointerEventData&) {
  if (dragging_) {
    dragging_ = false;  // the release that ended a drag
    return;
  }
  stop_routine(hold_);
  hold_ = start_routine(hold_after_tap());
  if (StateGraph* own = first_graph(game_object())) own->send_event("y");
  Log::info("clicked");
}

Routine dragIMG::hold_after_tap() {
  start_click();
  // The wait must count real time: start_click has set the time scale to 0, so a wait in scaled
  // time would not end.
  co_await seconds_realtime(kTapHoldSeconds);
  stop_click();
}

}  // namespace gr
