/*
 * Turns pointer events into handler calls and passes keyboard input to the selected object.
 * process() keeps one Pointer per pointer id: press() raycasts and picks the targets, move()
 * starts and continues a drag, and release() ends the press, decides on a click and closes the
 * drag. Press and drag targets are kept as handles between events and resolved again, because a
 * handler may have destroyed them. A press can also change the selection, which deliver_text() and
 * deliver_key() read.
 */
#include "platform/ui/EventSystem.h"

#include "platform/engine/Engine.h"
#include "platform/engine/KeyEvents.h"
#include "platform/render/Camera.h"
#include "platform/ui/CanvasRenderer.h"
#include "platform/ui/Graphic.h"

namespace gr {
namespace {

template <class I>
bool handles(const GameObject& o) {
  for (const auto& c : o.components())
    if (dynamic_cast<I*>(c.get()) && c->is_active_and_enabled()) return true;
  return false;
}

// The search starts at `o` itself and passes over objects being destroyed or whose handlers are
// disabled. A null start gives nullptr, so the result of a missed raycast can be passed straight
// in.
template <class I>
GameObject* nearest_with(GameObject* o) {
  for (; o; o = o->parent())
    if (!o->destroy_pending() && handles<I>(*o)) return o;
  return nullptr;
}

// Calls `fn` on every active, enabled component of `o` that implements I, each in its own guard.
template <class I, class F>
void send(Engine& engine, GameObject* o, F fn) {
  if (!o) return;
  // References are collected before any call, since a handler may change the component list. Each
  // one is resolved and checked again in the second loop, because an earlier handler may have
  // destroyed or disabled it.
  std::vector<ComponentRef> targets;
  for (const auto& c : o->components())
    if (dynamic_cast<I*>(c.get()) && c->is_active_and_enabled()) targets.push_back(c->ref());
  for (const ComponentRef& r : targets) {
    Component* c = Ref<Component>(r).get();
    if (!c || !c->is_active_and_enabled()) continue;
    engine.guarded(c->describe(), [&] { fn(*dynamic_cast<I*>(c)); });
  }
}

float distance_squared(Vec2 a, Vec2 b) {
  const Vec2 d = a - b;
  return d.x * d.x + d.y * d.y;
}

}  // namespace

EventSystem* EventSystem::current(Engine& engine) { return engine.find_first_of_type<EventSystem>(); }

GameObject* EventSystem::selected() const {
  GameObject* o = selected_.get();
  return o && !o->destroy_pending() && o->active_in_hierarchy() ? o : nullptr;
}

bool EventSystem::deliver_text(Engine& engine, const std::string& text) {
  EventSystem* events = current(engine);
  GameObject* target = events ? nearest_with<ITextInputHandler>(events->selected()) : nullptr;
  if (!target || text.empty()) return false;
  send<ITextInputHandler>(engine, target, [&](ITextInputHandler& h) { h.on_text_input(text); });
  return true;
}

bool EventSystem::deliver_key(Engine& engine, const KeyPress& key) {
  EventSystem* events = current(engine);
  if (GameObject* target = events ? nearest_with<IKeyHandler>(events->selected()) : nullptr) {
    bool used = false;
    // The handler call stands left of `||` so that it still runs after another handler has used
    // the key.
    send<IKeyHandler>(engine, target, [&](IKeyHandler& h) { used = h.on_key(key) || used; });
    if (used) return true;
  }
  IKeyShortcut* chosen = nullptr;
  // Only one shortcut runs: the matching one with the highest order. On a tie the first one found
  // stays, as the comparison is strict.
  for (IKeyShortcut* s : engine.find_all_of_type<IKeyShortcut>())
    if (s->shortcut_matches(key) && (!chosen || s->shortcut_enabled_order() > chosen->shortcut_enabled_order()))
      chosen = s;
  if (!chosen) return false;
  Component& c = dynamic_cast<Component&>(*chosen);
  engine.guarded(c.describe(), [&] { chosen->on_shortcut(key); });
  return true;
}

bool EventSystem::any_pointer_held() const {
  for (const auto& [id, p] : pointers_)
    if (p.held) return true;
  return false;
}

void EventSystem::process(const std::vector<PointerInputEvent>& events) {
  for (const PointerInputEvent& e : events) {
    // An unknown id gets a fresh Pointer with `held` false, so a move or release without a press
    // returns early.
    Pointer& p = pointers_[e.pointer_id];
    switch (e.kind) {
      case PointerInputEvent::Kind::Press: press(p, e); break;
      case PointerInputEvent::Kind::Move: move(p, e); break;
      case PointerInputEvent::Kind::Release: release(p, e); break;
    }
  }
}

void EventSystem::press(Pointer& p, const PointerInputEvent& e) {
  // A second press without a release first closes the old one at its last position, so its targets
  // still get their closing calls before the state is overwritten.
  if (p.held) release(p, {PointerInputEvent::Kind::Release, e.pointer_id, p.data.position, p.data.button});
  const UiHit hit = service<CanvasRenderer>().raycast(e.position);
  GameObject* over = hit.graphic ? &hit.graphic->game_object() : nullptr;
  p = Pointer{};
  p.held = true;
  PointerEventData& d = p.data;
  d.pointer_id = e.pointer_id;
  d.button = e.button;
  d.position = d.press_position = e.position;
  d.eligible_for_click = true;
  d.click_count = 1;
  d.pointer_current = over;
  d.event_camera = d.press_event_camera = hit.camera;
  p.press_camera = hit.camera ? hit.camera->ref() : ComponentRef{};
  // The nearest object that takes text or keys becomes the selection. When there is none, the
  // earlier selection stays.
  for (GameObject* o = over; o; o = o->parent())
    if (!o->destroy_pending() && (handles<ITextInputHandler>(*o) || handles<IKeyHandler>(*o))) {
      selected_ = o;
      break;
    }
  GameObject* pressed = nearest_with<IPointerDownHandler>(over);
  d.pointer_press = pressed;
  d.pointer_drag = nearest_with<IDragHandler>(over);
  p.drag = d.pointer_drag;
  if (pressed) {
    send<IPointerDownHandler>(engine(), pressed, [&](IPointerDownHandler& h) { h.on_pointer_down(d); });
  } else {
    // Without a pointer-down handler the nearest click handler becomes the press target, so an
    // element that only handles clicks can still match in release().
    pressed = nearest_with<IPointerClickHandler>(over);
  }
  p.press = pressed;
  d.pointer_press = p.press.get();
}

void EventSystem::move(Pointer& p, const PointerInputEvent& e) {
  if (!p.held) return;
  PointerEventData& d = p.data;
  d.delta = e.position - d.position;
  d.position = e.position;
  d.pointer_press = p.press.get();
  d.pointer_drag = p.drag.get();
  d.press_event_camera = Ref<Camera>(p.press_camera).get();
  if (!d.pointer_drag) return;
  const bool moved = d.delta.x != 0 || d.delta.y != 0;
  if (!moved) return;
  if (!d.dragging) {
    const float t = static_cast<float>(pixel_drag_threshold);
    // Distance is measured from the press position, not from the last move, so slow drags add up.
    // With a threshold of 10, steps of 3 pixels start the drag at 12 (144 against 100), not at 9
    // (81).
    if (distance_squared(d.position, d.press_position) < t * t) return;
    d.dragging = true;
    send<IBeginDragHandler>(engine(), d.pointer_drag, [&](IBeginDragHandler& h) { h.on_begin_drag(d); });
    // When one object has both roles it keeps the press, and its release may still count as a
    // click.
    if (d.pointer_press != d.pointer_drag) {
      // The drag takes the press over: the press target is released now and gets no click.
      send<IPointerUpHandler>(engine(), d.pointer_press, [&](IPointerUpHandler& h) { h.on_pointer_up(d); });
      d.eligible_for_click = false;
      p.press = nullptr;
      d.pointer_press = nullptr;
    }
  }
  // Resolved again because the begin-drag handler may have destroyed the object.
  if (GameObject* drag = p.drag.get())
    send<IDragHandler>(engine(), drag, [&](IDragHandler& h) { h.on_drag(d); });
}

void EventSystem::release(Pointer& p, const PointerInputEvent& e) {
  if (!p.held) return;
  PointerEventData& d = p.data;
  d.delta = e.position - d.position;
  d.position = e.position;
  const UiHit hit = service<CanvasRenderer>().raycast(e.position);
  d.pointer_current = hit.graphic ? &hit.graphic->game_object() : nullptr;
  d.event_camera = hit.camera;
  d.press_event_camera = Ref<Camera>(p.press_camera).get();
  d.pointer_press = p.press.get();
  d.pointer_drag = p.drag.get();
  GameObject* pressed = d.pointer_press;
  send<IPointerUpHandler>(engine(), pressed, [&](IPointerUpHandler& h) { h.on_pointer_up(d); });
  GameObject* click = nearest_with<IPointerClickHandler>(d.pointer_current);
  // Press and release may hit different children of one button, as both lead up to the same click
  // handler. The press handle is read once more because the pointer-up call may have destroyed the
  // target.
  if (pressed && click == pressed && d.eligible_for_click && p.press.get())
    send<IPointerClickHandler>(engine(), pressed, [&](IPointerClickHandler& h) { h.on_pointer_click(d); });
  if (d.dragging)
    if (GameObject* drag = p.drag.get())
      send<IEndDragHandler>(engine(), drag, [&](IEndDragHandler& h) { h.on_end_drag(d); });
  // The Pointer stays in the map; clearing `held` makes further moves and releases of this id do
  // nothing until the next press.
  p.held = false;
  d.dragging = false;
  d.pointer_press = d.pointer_drag = nullptr;
}

}  // namespace gr
