/*
 * Checks a slider from two sides: values set in code, which are clamped, rounded, shown by the
 * fill and reported to listeners, and values taken from a pointer on the track. Both use a track
 * 100 pixels wide, so a pixel is a hundredth of the default range of 0 to 1.
 */
#include <gtest/gtest.h>

#include "platform/engine/Reflection.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiServices.h"
#include "UiTestSupport.h"

namespace gr {
namespace {

TEST(Slider, ValueIsClampedRoundedAndShownByTheFill) {
  testing::UiScene s(100, 20);
  GameObject& track = s.element("Slider", 0, 0, 100, 20);
  auto& slider = track.add_component<Slider>();
  GameObject& fill = s.element("Fill", 0, 0, 0, 0, &track);
  fill.transform().rect().anchor_max = {0, 1};
  fill.add_component<Image>().color = {1, 0, 0, 1};
  slider.fill_rect = &fill;
  std::vector<float> heard;
  slider.on_value_changed.push_back([&](float v) { heard.push_back(v); });
  slider.set_value(0.25f);
  s.engine.step();
  EXPECT_FLOAT_EQ(fill.transform().rect().anchor_max.x, 0.25f);
  // A quarter of 100 pixels ends the fill at x = 25, so column 24 is red and 26 is not.
  EXPECT_EQ(s.at(24, 10), (Rgba8{255, 0, 0, 255}));
  EXPECT_NE(s.at(26, 10), (Rgba8{255, 0, 0, 255}));
  slider.set_value(7);
  EXPECT_FLOAT_EQ(slider.value(), 1);
  slider.min_value = 0;
  slider.max_value = 10;
  slider.whole_numbers = true;
  slider.set_value(3.6f);
  EXPECT_FLOAT_EQ(slider.value(), 4);
  EXPECT_FLOAT_EQ(slider.normalized_value(), 0.4f);
  slider.set_value(4);  // no change, no call
  // Setting 7 was heard as the clamped 1 and 3.6 as the rounded 4; changing the range called
  // nobody.
  EXPECT_EQ(heard, (std::vector<float>{0.25f, 1, 4}));
  // Scene data and graphs reach it by name.
  set_field(slider, "value", Value(2.0f));
  EXPECT_FLOAT_EQ(get_field(slider, "value").as_float(), 2);
}

TEST(Slider, PressingAndDraggingSetTheValueFromThePointer) {
  testing::UiScene s(100, 20);
  s.engine.create_object("EventSystem").add_component<EventSystem>().set_drag_threshold(0);
  GameObject& track = s.element("Slider", 0, 0, 100, 20);
  auto& slider = track.add_component<Slider>();
  // Gives the press a graphic to hit; the slider on the parent track handles it.
  s.box("Background", 0, 0, 100, 20, {0.2f, 0.2f, 0.2f, 1}, &track);
  s.engine.step();
  auto& input = s.engine.service<PointerInput>();
  input.press({75, 10});
  s.engine.step();
  EXPECT_FLOAT_EQ(slider.value(), 0.75f);
  input.move({20, 12});
  input.move({-30, 12});  // past the end: clamped
  input.release({-30, 12});
  s.engine.step();
  EXPECT_FLOAT_EQ(slider.value(), 0);
}

}  // namespace
}  // namespace gr
