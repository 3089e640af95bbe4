/*
 * Formats the value through format_value and gives the text to the target's label; check() tries
 * the format beforehand with a number.
 */
#include "platform/graph/actions/SetText.h"

#include "platform/graph/actions/TargetComponent.h"
#include "platform/graph/actions/TextFormat.h"
#include "platform/ui/Text.h"

namespace gr {

void SetText::reset() {
  target.use_owner();
  value = std::string();
  format = "{}";
}

std::string SetText::check() const {
  try {
    format_value(format, 0);  // a number fits every well-formed placeholder
  } catch (const ValueError& e) {
    return e.what();
  }
  return {};
}

void SetText::on_enter() {
  if (Text* label = target_component<Text>(*this, target, "Text label")) {
    try {
      // "{:.2}" passes check() but throws here for a string or a bool; the label then keeps its
      // text.
      label->set_text(format_value(format, value.value()));
    } catch (const ValueError& e) {
      Log::error(describe() + ": " + e.what());
    }
  }
  finish();
}

}  // namespace gr
