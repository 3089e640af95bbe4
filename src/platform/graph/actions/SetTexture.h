#pragma once
// Standard action: shows a texture in a raw image (`RawImage`), then finishes.
//
//   target   owner-or-object: the object with the raw image
//   texture  texture: a picture or a render texture; none empties the raw image
//
// A target without a raw image is a warning in the log.
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class SetTexture : public Action {
 public:
  OwnerOrObject target;
  TextureParam texture;

  void reset() override;
  void on_enter() override;
};

}  // namespace gr
