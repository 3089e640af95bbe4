#pragma once
// Base of everything a canvas draws (Image, RawImage, Text): a colour that tints it, an optional
// material whose shader runs on every drawn colour, and whether the pointer can hit it.
//
// A graphic draws only below an active Canvas; it fills its object's rectangle (the object is
// made a rect element when the graphic wakes).
#include "platform/engine/Component.h"
#include "platform/render/Material.h"

namespace gr {

class Canvas;
class UiDrawContext;

class Graphic : public Component {
 public:
  Color color{1, 1, 1, 1};
  bool raycast_target = true;
  MaterialPtr material;

  void awake() override;
  virtual void draw(UiDrawContext& context) = 0;

  // The nearest Canvas on this object or above it, or nullptr.
  Canvas* canvas() const;
  Color get_color() const { return color; }
  void set_color(Color c) { color = c; }
};

}  // namespace gr
