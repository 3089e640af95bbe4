#pragma once
// Base of every behaviour attached to a scene object.
//
// The engine calls, on the main thread and each inside its own error guard (an exception is
// logged with the component and ends only that call):
//   awake()            once, when the object is first active after the component was added
//   on_enable()        each time the component becomes enabled and its object active (also the first)
//   start()            once, before the component's first update
//   update()           each frame
//   late_update()      each frame, after every update and the frame's routine steps
//   on_post_render()   after a camera on the same object has rendered (render layer)
//   on_render_image()  image hook after a camera on the same object has rendered (render layer)
//   on_render_skipped()  in place of both when that camera skipped an unseen frame (render layer)
//   on_application_pause(paused)  when the app is paused or resumed
//   on_disable()       each time it stops being enabled-and-active (also before destroy)
//   on_destroy()       once, when the object or the component is destroyed (end of frame)
// Pointer events are delivered through the interfaces of PointerEvents.h.
//
// Components are owned by their object and live until the end of the frame in which they are
// destroyed; keep `Ref<T>` handles (Handles.h), never raw pointers, across frames.
#include <string>
#include <string_view>

#include "platform/engine/Routine.h"
#include "platform/engine/Value.h"

namespace gr {

class Camera;
class Engine;
class GameObject;
class RenderTexture;
class Transform;

class Component {
 public:
  Component() = default;
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  ComponentId id() const { return id_; }
  GameObject& game_object() const { return *object_; }
  Transform& transform() const;
  Engine& engine() const;
  ComponentRef ref() const { return {id_}; }

  bool enabled() const { return enabled_; }
  void set_enabled(bool enabled);
  bool is_active_and_enabled() const;

  // The registered type name (or the C++ name when the type is not registered).
  std::string type_name() const;
  // "Type on 'object'" for log lines.
  std::string describe() const;

  // Starts a stepwise routine owned by this component (runs its first step now).
  RoutineId start_routine(Routine routine);
  void stop_routine(RoutineId id);
  void stop_all_routines();

  virtual void awake() {}
  virtual void on_enable() {}
  virtual void start() {}
  virtual void update() {}
  virtual void late_update() {}
  virtual void on_post_render(Camera&) {}
  virtual void on_render_image(RenderTexture& /*source*/, RenderTexture& /*destination*/) {}
  // While nobody watches the screen a camera's picture may be worth nothing: each frame the render
  // pipeline asks the components on the camera's object what they need from the camera's render.
  //   None     nothing (the default; hooks that only show a picture on the screen)
  //   Hooks    not the picture, but the hooks must run every frame (a frame recorder keeps its
  //            clock): the camera does not draw, and on_render_skipped() runs in their place
  //   Picture  this frame's picture (those that read it say so by deriving from ReadsRenderImage)
  // A camera that draws into the screen renders when one needs the picture. One that draws into a
  // texture renders as always, unless one needs only hooks and none the picture: a recorder that is
  // the only reader of its capture texture lets the camera draw only the frames it takes.
  enum class RenderNeed { None, Hooks, Picture };
  virtual RenderNeed unseen_render_need(const Camera&) const { return RenderNeed::None; }
  virtual void on_render_skipped(Camera&) {}
  virtual void on_application_pause(bool /*paused*/) {}
  virtual void on_disable() {}
  virtual void on_destroy() {}

  // True once the engine has called on_enable for the current enabled period.
  bool is_enabled_state() const { return enable_called_; }
  // True once destroyed, until the end of the frame removes it.
  bool destroy_pending() const { return destroy_pending_; }

 private:
  friend class Engine;
  friend class GameObject;
  ComponentId id_ = 0;
  GameObject* object_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enable_called_ = false;
  bool destroy_pending_ = false;
};

}  // namespace gr
