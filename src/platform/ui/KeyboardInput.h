#pragma once
// The queue of keyboard input (committed text and key presses) that the UI event system delivers
// at the start of the next frame to the selected element, and key presses nobody used to the key
// shortcuts; PointerEvents.h's neighbour KeyEvents.h has who gets what. The window feeds it from
// SDL's text input (with the desktop's input method) and key presses; tests feed it directly;
// scripted input goes to the same delivery (EventSystem::deliver_text / deliver_key) in its own
// order. A frame delivers its queued pointer input first, then its keyboard input in the order it
// came. Main thread only.
#include <string>
#include <variant>
#include <vector>

#include "platform/engine/KeyPress.h"

namespace gr {

struct KeyboardInputEvent {
  std::variant<std::string, KeyPress> input;  // text (UTF-8) or a key press
};

class KeyboardInput {
 public:
  // Queues committed text; empty text is ignored.
  void type(std::string text);
  void press(KeyPress key);
  // The events queued since the last call, oldest first.
  std::vector<KeyboardInputEvent> take();

 private:
  std::vector<KeyboardInputEvent> queue_;
};

}  // namespace gr
