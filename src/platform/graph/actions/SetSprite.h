#pragma once
// Standard action: shows a picture in a UI image (`Image`), then finishes.
//
//   target  owner-or-object: the object with the image
//   sprite  engine object: a sprite, or a texture (shown whole); none empties the image
//
// Any other asset, or a target without an image, is a warning in the log and changes nothing.
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class SetSprite : public Action {
 public:
  OwnerOrObject target;
  AssetParam sprite;

  void reset() override;
  void on_enter() override;
};

}  // namespace gr
