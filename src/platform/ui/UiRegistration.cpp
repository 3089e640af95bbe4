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
template <class T>
void graphic_fields(ClassBuilder<T, Component>& b) {
  b.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget).field("material", &Graphic::material);
}
}  // namespace

void register_ui_types() {
  static std::once_flag once;
  std::call_once(once, [] {
    register_text_types();
    auto& reg = ComponentRegistry::instance();
    reg.add<Canvas>("Canvas")
        .property("renderMode", &Canvas::render_mode, &Canvas::set_render_mode)
        .field("worldCamera", &Canvas::worldCamera)
        .field("sortingOrder", &Canvas::sortingOrder)
        .field("scaleFactor", &Canvas::scaleFactor, FieldOptions{.min = 0.001f});
    reg.add<StackLayout>("StackLayout")
        .field("spacing", &StackLayout::spacing)
        .field("padding", &StackLayout::padding)
        .field("horizontal", &StackLayout::horizontal);
    auto image = reg.add<Image>("Image");
    graphic_fields(image);
    image.field("sprite", &Image::sprite).field("preserveAspect", &Image::preserveAspect);
    auto raw = reg.add<RawImage>("RawImage");
    graphic_fields(raw);
    raw.field("texture", &RawImage::texture);
    auto text = reg.add<Text>("Text");
    graphic_fields(text);
    text.field("text", &Text::text)
        .field("font", &Text::font)
        .field("fontSize", &Text::fontSize, FieldOptions{.min = 1, .max = static_cast<float>(Font::kMaxSize)})
        .property("fontStyle", &Text::get_font_style, &Text::set_font_style)
        .property("alignment", &Text::get_alignment, &Text::set_alignment)
        .field("lineSpacing", &Text::lineSpacing)
        .property("horizontalOverflow", &Text::get_horizontal_overflow, &Text::set_horizontal_overflow)
        .property("verticalOverflow", &Text::get_vertical_overflow, &Text::set_vertical_overflow)
        .field("resizeTextForBestFit", &Text::resizeTextForBestFit)
        .field("resizeTextMinSize", &Text::resizeTextMinSize, FieldOptions{.min = 1, .max = static_cast<float>(Font::kMaxSize)})
        .field("resizeTextMaxSize", &Text::resizeTextMaxSize, FieldOptions{.min = 1, .max = static_cast<float>(Font::kMaxSize)});
    reg.add<Slider>("Slider")
        .field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .property("direction", &Slider::get_direction, &Slider::set_direction)
        .field("interactable", &Slider::interactable)
        .field("fillRect", &Slider::fillRect)
        .field("handleRect", &Slider::handleRect)
        .property("value", &Slider::value, &Slider::set_value);
    reg.add<EventSystem>("EventSystem")
        .field("pixelDragThreshold", &EventSystem::pixelDragThreshold, FieldOptions{.min = 0});
  });
}

}  // namespace gr
