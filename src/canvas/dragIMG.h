#pragma once
// `dragIMG`: what makes a canvas item movable and tappable.
//
// The item follows the finger while it is dragged, keeping the offset between finger and item it
// had when the drag began (no jump to put its pivot under the finger). While it is dragged, and for
// 3 seconds of real time after a tap, the engine's time scale is 0, so every time-driven animation
// of the scene stands still; the item's handles and action panel hear about it through their state
// graphs:
//   drag begin  time scale 0, "y" to the scale handle's and the rotate handle's graphs
//   drag end    time scale 1, "n" to the action panel's, the scale and the rotate handle's graphs
//   tap         as a drag begin, then "y" to the item's own graph (if it has one) and "clicked" in
//               the log; 3 s of real time later as a drag end. A second tap within the 3 s starts
//               the 3 s again, so "n" comes once, 3 s after the last tap.
// The event system calls the item on drag begin, step and end and on click; the click that ends a
// drag only clears the drag flag. A drag released off the item gets no click, so the next tap on
// the item only clears the flag (no "y", no freeze).
//
// The scale and rotate handles (scalerotateOBJ) call start_click / stop_click when they are pressed
// and released. A handle or panel reference set to an object without a state graph stops the
// operation there with an error in the log (the graphs before it got their event).
//
// Scene names: scaleOBJ, rotateOBJ, actionOBJ (objects, may be empty); operations startClick,
// stopClick.
#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/engine/PointerEvents.h"

namespace gr {

class dragIMG : public Component,
                public IBeginDragHandler,
                public IDragHandler,
                public IEndDragHandler,
                public IPointerClickHandler {
 public:
  static constexpr double kTapHoldSeconds = 3;

  ObjectHandle scale_handle;
  ObjectHandle rotate_handle;
  ObjectHandle action_panel;

  // Time scale 0, "y" to the scale then the rotate handle's graph.
  void start_click();
  // Time scale 1, "n" to the action panel's, the scale and the rotate handle's graph.
  void stop_click();

  void on_begin_drag(PointerEventData& event) override;
  void on_drag(PointerEventData& event) override;
  void on_end_drag(PointerEventData& event) override;
  void on_pointer_click(PointerEventData& event) override;

  bool dragging() const { return dragging_; }

 private:
  Routine hold_after_tap();

  bool dragging_ = false;
  Vec3 grab_offset_{};   // the pointer's point on the drag plane minus the item's position
  RoutineId hold_;
};

}  // namespace gr
