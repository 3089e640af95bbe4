/*
 * Keeps committed text and key presses in a single queue, so typing and key commands stay in
 * arrival order.
 */
#include "platform/ui/KeyboardInput.h"

namespace gr {

void KeyboardInput::type(std::string text) {
  if (!text.empty()) queue_.push_back({std::move(text)});
}

void KeyboardInput::press(KeyPress key) { queue_.push_back({key}); }

std::vector<KeyboardInputEvent> KeyboardInput::take() {
  std::vector<KeyboardInputEvent> out;
  out.swap(queue_);
  return out;
}

}  // namespace gr
