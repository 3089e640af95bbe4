#pragma once
// The queue of raw pointer input (touches, mouse buttons) that the UI event system turns into
// handler calls at the start of the next frame. The window front end feeds it from the desktop's
// mouse; tests and scripted runs feed it directly. Positions are screen pixels, origin at the
// bottom-left, y up. Main thread only.
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/PointerEvents.h"

namespace gr {

struct PointerInputEvent {
  enum class Kind { Press, Move, Release };
  Kind kind;
  int pointer_id;
  Vec2 position;
  PointerButton button;
};

class PointerInput {
 public:
  void press(Vec2 position, int pointer_id = 0, PointerButton button = PointerButton::Left);
  void move(Vec2 position, int pointer_id = 0);
  void release(Vec2 position, int pointer_id = 0);
  // The events queued since the last call, oldest first.
  std::vector<PointerInputEvent> take();

 private:
  std::vector<PointerInputEvent> queue_;
};

}  // namespace gr
