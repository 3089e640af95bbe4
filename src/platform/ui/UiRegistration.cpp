/*
 * Describes the UI components to the component registry, giving each type and its settings the
 * names that scene files use. Plain data is bound straight to a member, while a setting whose
 * change must be checked or followed up is bound to a getter and a setter. Because the names are
 * separate strings, a C++ member can be renamed freely, but changing a string breaks scenes that
 * contain it.
 */
#include "platform/ui/UiRegistration.h"

#include <mutex>

#include "platform/engine/Reflection.h"
#include "platform/fonts/TextRegistration.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/StackLayout.h"

namespace gr {

namespace {
// Adds the settings that several components inherit from Graphic. The builder is taken by
// reference, so the caller keeps it in a variable and goes on adding its own fields.
template <class T>
void graphic_fields(ClassBuilder<T, Component>& b) {
  b.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycast_target).field("material", &Graphic::material);
}
}  // namespace

void register_ui_types() {
  static std::once_flag once;
  // A second thread that arrives during registration waits here until it is complete, so it cannot
  // go on with a half-filled registry.
  std::call_once(once, [] {
    register_text_types();
    auto& reg = ComponentRegistry::instance();
    reg.add<Canvas>("Canvas")
        .property("renderMode", &Canvas::render_mode, &Canvas::set_render_mode)
        .field("worldCamera", &Canvas::world_camera)
        .field("sortingOrder", &Canvas::sorting_order)
        .field("scaleFactor", &Canvas::scale_factor, FieldOptions{.min = 0.001f});
    reg.add<StackLayout>("StackLayout")
        .field("spacing", &StackLayout::spacing)
        .field("padding", &StackLayout::padding)
        .field("horizontal", &StackLayout::horizontal);
    auto image = reg.add<Image>("Image");
    graphic_fields(image);
    image.field("sprite", &Image::sprite).field("preserveAspect", &Image::preserve_aspect);
    auto raw = reg.add<RawImage>("RawImage");
    graphic_fields(raw);
    raw.field("texture", &RawImage::texture);
    auto text = reg.add<Text>("Text");
    graphic_fields(text);
    // The four enum settings go through setters that throw on a number outside the enum, so a bad
    // one leaves the old setting in place.
    text.field("text", &Text::text)
        .field("font", &Text::font)
        .field("fontSize", &Text::font_size, FieldOptions{.min = 1, .max = static_cast<float>(Font::kMaxSize)})
        .property("fontStyle", &Text::get_font_style, &Text::set_font_style)
        .property("alignment", &Text::get_alignment, &Text::set_alignment)
        .field("lineSpacing", &Text::line_spacing)
        .property("horizontalOverflow", &Text::get_horizontal_overflow, &Text::set_horizontal_overflow)
        .property("verticalOverflow", &Text::get_vertical_overflow, &Text::set_vertical_overflow)
        .field("resizeTextForBestFit", &Text::resize_text_for_best_fit)
        .field("resizeTextMinSize", &Text::resize_text_min_size, FieldOptions{.min = 1, .max = static_cast<float>(Font::kMaxSize)})
        .field("resizeTextMaxSize", &Text::resize_text_max_size, FieldOptions{.min = 1, .max = static_cast<float>(Font::kMaxSize)});
    // The value goes through set_value, which clamps against the range as it stands at that
    // moment: 5 set while the range is still 0 to 1 is stored as 1, and widening the range later
    // does not bring it back.
    reg.add<Slider>("Slider")
        .field("minValue", &Slider::min_value)
        .field("maxValue", &Slider::max_value)
        .field("wholeNumbers", &Slider::whole_numbers)
        .property("direction", &Slider::get_direction, &Slider::set_direction)
        .field("interactable", &Slider::interactable)
        .field("fillRect", &Slider::fill_rect)
        .field("handleRect", &Slider::handle_rect)
        .property("value", &Slider::value, &Slider::set_value);
    reg.add<EventSystem>("EventSystem")
        .field("pixelDragThreshold", &EventSystem::pixel_drag_threshold, FieldOptions{.min = 0});
  });
}

}  // namespace gr
