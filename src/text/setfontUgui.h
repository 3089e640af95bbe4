#pragma once
// Graph action `setfontUgui`: gives a text item's label a font, then finishes.
//
//   onerwww  owner-or-object: the object to style (the graph's own object by default)
//   fontfff  engine object: the font (an element of "fontList", say)
//
// The label is the first Text on the object or its descendants, depth first, active objects
// only; without one nothing changes. An empty `fontfff` leaves the label without a font. An
// object that cannot be resolved, or a `fontfff` that is not a font (an invalid cast), ends the
// action with an error in the log and it does not finish.
#include "platform/graph/Action.h"
#include "platform/graph/OwnerOrObject.h"
#include "platform/graph/Param.h"

namespace gr {

class Text;

class setfontUgui : public Action {
 public:
  OwnerOrObject onerwww;
  AssetParam fontfff;

  void reset() override;
  void on_enter() override;

  // The first Text on `object` or below it, depth first, active objects only.
  static Text* find_label(GameObject& object);
};

}  // namespace gr
