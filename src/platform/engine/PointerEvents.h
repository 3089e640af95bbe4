#pragma once
// Pointer events of the UI: the data of one pointer and the interfaces through which the UI event
// system calls components. A component takes part by deriving from the interfaces it handles:
//
//   class dragIMG : public Component, public IBeginDragHandler, public IDragHandler,
//                   public IEndDragHandler, public IPointerClickHandler { ... };
//
// Which object gets which event (the UI event system, src/platform/ui/EventSystem.h):
//   press     the nearest object, from the topmost graphic under the pointer up through its
//             parents, with a press handler — or, when there is none, with a click handler;
//             that object is the press target. The nearest object with a drag handler is the
//             drag target.
//   drag      begins at the first movement after which the pointer is at least the event
//             system's drag threshold (pixels) from the press position; then begin-drag and a drag
//             step go to the drag target, and a step after every further movement. When the drag
//             target is not the press target, the press target gets its release at once and no
//             click follows.
//   release   the press target gets it; then, if the nearest click handler under the pointer is
//             the press target and nothing cancelled it, a click; then, if dragging, end-drag.
// Positions are screen pixels from the bottom-left corner, y up; `delta` is the movement since the
// previous event of that pointer. Everything runs on the main thread, between frames (phase 1).
#include <cstdint>

#include "platform/engine/Math.h"

namespace gr {

class Camera;
class GameObject;

enum class PointerButton { Left = 0, Right = 1, Middle = 2 };

struct PointerEventData {
  int pointer_id = 0;
  PointerButton button = PointerButton::Left;
  Vec2 position{};        // now
  Vec2 delta{};           // since the previous event of this pointer
  Vec2 press_position{};  // where the press began
  bool dragging = false;
  bool eligible_for_click = false;
  int click_count = 0;
  // Valid only while the event is being handled.
  GameObject* pointer_press = nullptr;   // the press target
  GameObject* pointer_drag = nullptr;    // the drag target
  GameObject* pointer_current = nullptr; // the object of the topmost graphic under the pointer
  Camera* press_event_camera = nullptr;  // camera of the canvas pressed on; null for overlays
  Camera* event_camera = nullptr;        // camera of the canvas under the pointer now
};

class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void on_pointer_down(PointerEventData& event) = 0;
};

class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void on_pointer_up(PointerEventData& event) = 0;
};

class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void on_pointer_click(PointerEventData& event) = 0;
};

class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void on_begin_drag(PointerEventData& event) = 0;
};

class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void on_drag(PointerEventData& event) = 0;
};

class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void on_end_drag(PointerEventData& event) = 0;
};

}  // namespace gr
