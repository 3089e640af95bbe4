#pragma once
// `scalerotateOBJ`: a handle that scales or rotates a canvas item with one finger.
//
// Press: the item's drag component freezes time (dragIMG::start_click). A rotate handle notes the
// target's world rotation. Each drag step writes dx + dy to the log, then:
//   scale handle   adds (dx + dy) / 200 to the x and the y of the target's local scale (the same
//                  amount to both, so their difference stays; no bound: it passes through 0 to a
//                  mirrored item). Right or up grows the item.
//   rotate handle  adds dy / 10 degrees to the gesture's angle and sets the target's world rotation
//                  to (0, 0, angle at the press + gesture angle): 10 pixels up turn it 1 degree
//                  counter-clockwise; horizontal movement does nothing; the angle is not wrapped.
// Release: dragIMG::stop_click. Drag steps come from the event system past the drag threshold,
// dx to the right and dy upwards, in screen pixels.
//
// Without `imgParent` press and release stop with an error before anything else; without
// `targetScaler` each drag step stops with an error (a rotate handle's press too, after
// start_click), and nothing moves.
//
// Scene names: scalER (bool: true scales, false rotates), targetScaler (object), imgParent
// (dragIMG).
#include "canvas/dragIMG.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/engine/PointerEvents.h"

namespace gr {

class scalerotateOBJ : public Component, public IPointerDownHandler, public IPointerUpHandler, public IDragHandler {
 public:
  static constexpr float kPixelsPerScaleUnit = 200;
  static constexpr float kPixelsPerDegree = 10;

  bool scales = false;
  ObjectHandle target;
  Ref<dragIMG> item;

  void on_pointer_down(PointerEventData& event) override;
  void on_pointer_up(PointerEventData& event) override;
  void on_drag(PointerEventData& event) override;

 private:
  GameObject& require_target() const;

  Vec3 press_value_{};   // rotate: the target's world rotation at the press; scale: the press point
  Vec3 gesture_turn_{};  // degrees added by this gesture (z only)
};

}  // namespace gr
