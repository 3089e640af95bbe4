#pragma once
// `rippleNew`: tap feedback. On a click of its element it notes where the press began, moves the
// ripple there and tells the ripple's graph:
//   pos = the press position (screen pixels; not the release's)
//   c   = (W div 2, H div 2 + y0): the screen's centre in whole pixels, raised by the anchored y
//         of this element's own rectangle
//   the ripple's anchored position = pos - c; "y" to the ripple's graph; `activeObj` switched on.
// With the ripple anchored at the centre of a screen-sized parent at one unit a pixel, that puts
// it under the finger. A press that a scrolling parent takes over as a drag is no click: nothing
// happens. Without `rippleObj` only `pos` changes; a ripple without a graph is moved but gets no
// event and `activeObj` stays as it was (both an error in the log).
//
// Scene names: canv (Canvas, not read), rippleObj, activeObj (objects), pos (vector2).
#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/engine/PointerEvents.h"
#include "platform/ui/Canvas.h"

namespace gr {

class rippleNew : public Component, public IPointerClickHandler {
 public:
  Ref<Canvas> canvas;
  ObjectHandle ripple;
  ObjectHandle switch_on;
  Vec2 press_position{};

  void on_pointer_click(PointerEventData& event) override;
};

}  // namespace gr
