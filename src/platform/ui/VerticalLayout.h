#pragma once
// `VerticalLayout`: stacks the active children of a UI element from its top down, each centred
// across, `spacing` apart and `padding` below the top edge — the rows of a list whose entries are
// made at run time (the copies of a catalogue's button template). A child keeps its own size.
// Children are placed again each frame (late update), so rows that come and go close up.
#include "platform/engine/Component.h"

namespace gr {

class VerticalLayout : public Component {
 public:
  float spacing = 8;
  float padding = 0;

  void late_update() override { arrange(); }
  // Places the children now.
  void arrange();
};

}  // namespace gr
