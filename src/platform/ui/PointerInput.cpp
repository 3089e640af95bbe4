/*
 * Calls append to one queue in the order they arrive, and take swaps that queue for an empty one,
 * so an event is handed out once and later input waits for the next take.
 */
#include "platform/ui/PointerInput.h"

namespace gr {

void PointerInput::press(Vec2 position, int pointer_id, PointerButton button) {
  queue_.push_back({PointerInputEvent::Kind::Press, pointer_id, position, button});
}
void PointerInput::move(Vec2 position, int pointer_id) {
  queue_.push_back({PointerInputEvent::Kind::Move, pointer_id, position, PointerButton::Left});
}
void PointerInput::release(Vec2 position, int pointer_id) {
  queue_.push_back({PointerInputEvent::Kind::Release, pointer_id, position, PointerButton::Left});
}
std::vector<PointerInputEvent> PointerInput::take() {
  std::vector<PointerInputEvent> out;
  out.swap(queue_);
  return out;
}

}  // namespace gr
