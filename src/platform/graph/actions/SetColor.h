#pragma once
// Standard action: sets the colour of a UI element's graphic (the tint of an `Image`, a
// `RawImage`, the colour of a `Text`), then finishes.
//
//   target  owner-or-object: the object with the graphic (its first one)
//   color   color
//
// A target without a graphic is a warning in the log.
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class SetColor : public Action {
 public:
  OwnerOrObject target;
  ColorParam color;

  void reset() override;
  void on_enter() override;
};

}  // namespace gr
