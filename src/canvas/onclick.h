#pragma once
// `onclick`: makes any UI element a button whose only effect is "y" to the state graph on its own
// object, on a click (press and release on the element, not taken over by a drag). An object
// without a graph is an error in the log.
#include "platform/engine/Component.h"
#include "platform/engine/PointerEvents.h"

namespace gr {

class onclick : public Component, public IPointerClickHandler {
 public:
  void on_pointer_click(PointerEventData& event) override;
};

}  // namespace gr
