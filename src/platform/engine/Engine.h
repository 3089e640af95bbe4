#pragma once
// The engine: owns the scene objects, runs the frame loop and the stepwise routines, keeps time,
// hosts the services of the platform layers (render, UI, graphs, ...) and the main-thread queue.
//
// One frame (`step`), in this order (docs/ARCHITECTURE.md):
//   1. Input systems (pointer events are dispatched here)
//   2. start() of components that have not started yet
//   3. update()
//   4. routines: resumed after next_frame, time waits that have run out, until() that now holds
//   5. late_update()
//   6. Animate systems (animators)
//   7. Render systems (cameras render; after-render hooks)
//   8. routines waiting for the end of the frame
//   9. main-thread queue (work posted by other threads)
//  10. deferred destroys
//  11. Present systems (window front end), then the clock advances to the next frame
//
// Only one engine lives at a time (handles resolve through it); it is not thread-safe except for
// `post`. Every callback, routine step, system and queued task runs inside an error guard: an
// exception is logged at error level with who raised it, and the frame goes on.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/BackgroundJob.h"
#include "platform/engine/Clock.h"
#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Handles.h"
#include "platform/engine/Log.h"
#include "platform/engine/Routine.h"

namespace gr {

struct FrameTime {
  std::int64_t frame_count = 0;
  double time = 0;                 // scaled seconds since start
  double delta_time = 0;           // scaled length of the previous frame
  double unscaled_time = 0;
  double unscaled_delta_time = 0;
  float time_scale = 1;
};

enum class SystemPhase { Input, Animate, Render, Present };

struct RoutineState;
class BackgroundJobs;

class Engine {
 public:
  explicit Engine(std::unique_ptr<Clock> clock = std::make_unique<FixedStepClock>());
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The live engine, or nullptr.
  static Engine* current();
  // The live engine; throws std::logic_error when there is none.
  static Engine& get();

  // ---- scenes and objects --------------------------------------------------------------------
  int create_scene(std::string name);
  const std::string& scene_name(int scene) const;
  // Destroys every object of the scene (deferred, like any destroy).
  void unload_scene(int scene);
  int active_scene() const { return active_scene_; }
  // Objects created without a scene land in the active one (the last created by default).
  void set_active_scene(int scene);

  // A new, active object; under `parent` when given, else a root of `scene` (-1: active scene).
  GameObject& create_object(std::string name, GameObject* parent = nullptr, int scene = -1);
  // Deferred to the end of the frame; the object's children go with it.
  void destroy(GameObject& object);
  void destroy(Component& component);

  GameObject* find(ObjectId id) const;
  Component* find_component(ComponentId id) const;
  // An active object by name (first in tree order) or by a slash path from a scene root.
  GameObject* find_object(std::string_view name_or_path) const;
  std::vector<GameObject*> roots(int scene = -1) const;

  template <class T>
  T* find_first_of_type(bool include_inactive = false) const {
    for (Component* c : order_)
      if (auto* t = dynamic_cast<T*>(c))
        if (!c->destroy_pending_ && (include_inactive || c->is_active_and_enabled())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> find_all_of_type(bool include_inactive = false) const {
    std::vector<T*> out;
    for (Component* c : order_)
      if (auto* t = dynamic_cast<T*>(c))
        if (!c->destroy_pending_ && (include_inactive || c->is_active_and_enabled())) out.push_back(t);
    return out;
  }

  // ---- frame loop ----------------------------------------------------------------------------
  void step();
  void run(std::int64_t frames);
  // Steps until `done` holds (checked before each frame); false when `max_frames` ran out first.
  bool run_until(const std::function<bool()>& done, std::int64_t max_frames);
  // Stops a running `run`/`run_until` at the end of the current frame.
  void request_quit() { quit_requested_ = true; }
  bool quit_requested() const { return quit_requested_; }

  std::uint64_t add_system(SystemPhase phase, std::string name, std::function<void()> fn);
  void remove_system(std::uint64_t id);

  // Tells every active component that the app was paused or resumed.
  void set_application_paused(bool paused);

  // ---- time ----------------------------------------------------------------------------------
  const FrameTime& time() const { return time_; }
  void set_time_scale(float scale) { time_.time_scale = scale < 0 ? 0 : scale; }
  float time_scale() const { return time_.time_scale; }
  Clock& clock() { return *clock_; }

  // ---- routines ------------------------------------------------------------------------------
  RoutineId start_routine(const RoutineOwner& owner, Routine routine);
  void stop_routine(RoutineId id);
  void stop_routines_of(std::uint64_t owner_id);
  bool is_running(RoutineId id) const;
  std::size_t running_routines() const { return routines_.size(); }

  // ---- threads -------------------------------------------------------------------------------
  // Queues `task` for the main thread (phase 9 of the next frame that reaches it). Any thread.
  void post(std::function<void()> task);
  // The same, for a task that belongs to a component: it runs only if `owner` is still there (not
  // destroyed, nor being destroyed this frame) when the queue reaches it; otherwise it is dropped.
  void post_for(ComponentRef owner, std::function<void()> task);
  // The same for an owner that is no component (a platform object kept by a shared_ptr, such as a
  // Java stand-in): the task runs only while `owner` lives, and `owner` is held while it runs.
  void post_for(std::weak_ptr<const void> owner, std::function<void()> task);
  // The threads of background jobs (routines await them with `background`, BackgroundJob.h).
  BackgroundJobs& background_jobs() { return *jobs_; }
  // Blocks the main thread until a task is posted (true, also when one is already waiting) or
  // `seconds` of wall time have passed (false). For a headless loop whose frames have nothing to
  // do but wait for background work: it sleeps instead of stepping as fast as the CPU allows.
  bool wait_for_posted(double seconds);

  // ---- services ------------------------------------------------------------------------------
  // Platform layers install one object per type (the screen, the state board, ...). Services are
  // destroyed after the objects, in reverse order of installing.
  template <class T>
  T& install_service(std::unique_ptr<T> service) {
    T& ref = *service;
    services_[std::type_index(typeid(T))] = services_order_.size();
    services_order_.push_back(std::shared_ptr<void>(std::move(service)));
    return ref;
  }
  template <class T>
  T* find_service() const {
    auto it = services_.find(std::type_index(typeid(T)));
    return it == services_.end() ? nullptr : static_cast<T*>(services_order_[it->second].get());
  }
  template <class T>
  T& service() const {
    if (T* s = find_service<T>()) return *s;
    throw std::logic_error("the engine has no " + detail::demangle(typeid(T)) +
                           " service: install it before the scene needs it");
  }

  // ---- ids and guards ------------------------------------------------------------------------
  std::uint64_t new_id() { return next_id_++; }

  // Runs `fn`; an escaping exception is logged as "<context>: <message>" at error level.
  template <class F>
  bool guarded(std::string_view context, F&& fn) {
    try {
      fn();
      return true;
    } catch (const std::exception& e) {
      log_failure(context, e.what());
    } catch (...) {
      log_failure(context, "unknown exception");
    }
    return false;
  }

 private:
  friend class GameObject;
  friend class Component;
  friend void detail::register_wait(RoutineState*, std::coroutine_handle<>, WaitKind, double,
                                    std::function<bool()>);
  friend Component* detail::resolve_component(ComponentId);
  friend void detail::await_job(RoutineState*, std::coroutine_handle<>, std::string, std::function<void()>);
  friend std::function<void()> detail::await_completion(RoutineState*, std::coroutine_handle<>);

  void log_failure(std::string_view context, std::string_view message);
  void register_component(Component& c);
  void component_activated(Component& c);   // awake / on_enable as the object becomes active
  void component_deactivated(Component& c); // on_disable
  void object_deactivated(GameObject& object);
  void collect_subtree(GameObject& object, std::vector<GameObject*>& out);

  void run_starts();
  void run_updates(bool late);
  void run_systems(SystemPhase phase);
  void resume_routines(bool end_of_frame_pass);
  void resume(RoutineState& state);
  void drain_queue();
  // A background job ended: resumes the routine that awaits it, unless it or its owner is gone.
  void job_finished(std::uint64_t routine, std::uint64_t job);
  bool owner_gone(const RoutineState& state) const;
  void flush_destroys();
  void destroy_now(GameObject& object);
  void destroy_component_now(Component& c);
  void stop_routines_on_object(ObjectId object);
  void advance_clock();

  std::unique_ptr<Clock> clock_;
  std::unique_ptr<BackgroundJobs> jobs_;
  FrameTime time_;
  std::uint64_t next_id_ = 1;
  bool quit_requested_ = false;
  bool in_end_of_frame_ = false;
  float scale_at_advance_ = 1;

  std::vector<std::string> scene_names_;  // by scene index
  int active_scene_ = 0;

  std::unordered_map<ObjectId, std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> scene_roots_;  // roots of every scene in creation order
  std::unordered_map<ComponentId, Component*> components_;
  std::vector<Component*> order_;  // every live component in creation order
  std::vector<ComponentId> pending_start_;
  std::vector<ObjectId> destroy_objects_;
  std::vector<ComponentId> destroy_components_;

  struct System {
    std::uint64_t id;
    SystemPhase phase;
    std::string name;
    std::function<void()> fn;
  };
  std::vector<System> systems_;

  std::map<std::uint64_t, std::unique_ptr<RoutineState>> routines_;

  std::mutex queue_mutex_;
  std::condition_variable queue_posted_;
  std::vector<std::function<void()>> queue_;

  std::unordered_map<std::type_index, std::size_t> services_;
  std::vector<std::shared_ptr<void>> services_order_;
};

// Waits until the routine `id` has ended (at once when it already has).
WaitAwaiter wait_for(RoutineId id);

// The running engine's service of type T. Services are installed explicitly, by the Session (or a
// test) before the scene needs them; a missing one throws std::logic_error naming it.
template <class T>
T& service() {
  return Engine::get().service<T>();
}

}  // namespace gr
