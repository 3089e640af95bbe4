#pragma once
// A slider: a value between `minValue` and `maxValue` (whole numbers only, when asked) shown by
// stretching the fill element's anchors and placing the handle's; pressing or dragging on it sets
// the value from the pointer's position along `direction`.
//
// Setting the value clamps it (and rounds it for whole numbers); listeners of `on_value_changed`
// hear of every change, from code or from the pointer.
#include <functional>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/engine/PointerEvents.h"

namespace gr {

enum class SliderDirection { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

class Slider : public Component, public IPointerDownHandler, public IDragHandler {
 public:
  float min_value = 0;
  float max_value = 1;
  bool whole_numbers = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  bool interactable = true;
  ObjectHandle fill_rect;
  ObjectHandle handle_rect;
  std::vector<std::function<void(float)>> on_value_changed;

  SliderDirection get_direction() const { return direction; }
  // Throws ValueError for a value outside the enum (scene data gives ints).
  void set_direction(SliderDirection d);

  float value() const { return value_; }
  void set_value(float v);
  float normalized_value() const;
  void set_normalized_value(float n);

  void awake() override;
  void on_enable() override { update_visuals(); }
  void late_update() override { update_visuals(); }
  void on_pointer_down(PointerEventData& event) override { follow_pointer(event); }
  void on_drag(PointerEventData& event) override { follow_pointer(event); }

 private:
  void follow_pointer(const PointerEventData& event);
  void update_visuals();
  float clamp(float v) const;
  float value_ = 0;
};

}  // namespace gr
