#pragma once
// A UI image: its sprite (or, without one, a plain rectangle) tinted by the colour, filling the
// object's rectangle; with `preserveAspect` the sprite keeps its proportions, centred in it.
#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"

namespace gr {

class Image : public Graphic {
 public:
  SpritePtr sprite;
  bool preserve_aspect = false;

  void draw(UiDrawContext& context) override;
};

}  // namespace gr
