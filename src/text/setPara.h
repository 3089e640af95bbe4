#pragma once
// Graph action `setPara`: sets the paragraph alignment of the label on one object, then finishes.
//
//   Mymy    owner-or-object: only its object (constant or scene-object variable) counts; when it
//           holds no object, the graph's own object is styled
//   MyType  typeAlig: left (0), center (1), right (2); any other value counts as left
//
// The label must sit on the object itself (descendants are not searched); without one nothing
// changes. The alignment is always vertically centred: middle left, middle centre, middle right.
// Each entry reads `Mymy` afresh, so a variable that receives an object later is followed.
#include "platform/fonts/TextTypes.h"
#include "platform/graph/Action.h"
#include "platform/graph/OwnerOrObject.h"

namespace gr {

class setPara : public Action {
 public:
  enum typeAlig : int { left = 0, center = 1, right = 2 };

  OwnerOrObject label_object;
  typeAlig alignment = left;

  void reset() override;
  void on_enter() override;

  static TextAnchor anchor_for(typeAlig type);
};

}  // namespace gr
