#pragma once
// `StackLayout`: lines up the active children of a UI element — from its top down, or with
// `horizontal` from its left edge across — `spacing` apart and `padding` in from the edge, each
// centred the other way: the rows of a list or the tiles of a picker whose entries are made at run
// time (the copies of a catalogue's button template, a folder's picture tiles). A child keeps its
// own size. Children are placed again each frame (late update), so entries that come and go close up.
#include "platform/engine/Component.h"

namespace gr {

class StackLayout : public Component {
 public:
  float spacing = 8;
  float padding = 0;
  bool horizontal = false;

  void late_update() override { arrange(); }
  // Places the children now.
  void arrange();
};

}  // namespace gr
