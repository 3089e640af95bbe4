/*
 * Drives a tree of objects and their components through frames on one main thread, calling
 * systems, component callbacks, routines, queued tasks and destroys in a fixed order before the
 * clock advances. Objects, components and routines draw ids from one counter and are looked up by
 * id, so a stale id finds nothing instead of a freed pointer. Destroying during a frame only marks
 * and queues; the memory goes near the frame's end, after the phases that still hold raw pointers.
 * Other threads hand in work through a queue under a mutex, and exceptions from callbacks are
 * logged without ending the frame.
 */
#include "platform/engine/Engine.h"

#include <algorithm>
#include <chrono>
#include <cxxabi.h>

#include "platform/engine/BackgroundJobs.h"
#include "platform/engine/RoutineState.h"

namespace gr {
namespace {

// Set by the constructor and cleared as the last step of the destructor, so handles still resolve
// inside the on_disable and on_destroy calls made during teardown.
Engine* g_current = nullptr;
// Time comparisons allow for the rounding of summed frame steps (60 × 1/30 is not exactly 2).
constexpr double kTimeEpsilon = 1e-6;

}  // namespace

namespace detail {

Component* resolve_component(ComponentId id) {
  Engine* e = g_current;
  if (!e) return nullptr;
  Component* c = e->find_component(id);
  return c;
}

ComponentId component_id(const Component& component) { return component.id(); }

GameObject* resolve_object(ObjectId id) {
  Engine* e = g_current;
  return e ? e->find(id) : nullptr;
}

std::string demangle(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string out = (status == 0 && name) ? name : type.name();
  // The demangler allocates its result with malloc and leaves it to the caller; free accepts the
  // null it returns on failure.
  std::free(name);
  // Only a leading namespace is dropped: "gr::Engine" becomes "Engine", while a "gr::" inside
  // template arguments stays.
  if (out.rfind("gr::", 0) == 0) out.erase(0, 4);
  return out;
}

}  // namespace detail

// Ids are counted from 1, which leaves 0 free to mean no object.
ObjectHandle::ObjectHandle(GameObject* object) : id_(object ? object->id() : 0) {}

GameObject* ObjectHandle::operator->() const {
  GameObject* o = get();
  // Inside a guarded callback this exception becomes a log line and the frame goes on, where using
  // a null pointer would be undefined behaviour.
  if (!o) throw MissingReference("the object reference is not set or its object is gone");
  return o;
}

Engine::Engine(std::unique_ptr<Clock> clock)
    : clock_(std::move(clock)), jobs_(std::make_unique<BackgroundJobs>()) {
  // Thrown before g_current is touched. The destructor does not run for an object whose
  // constructor throws, so the engine already running keeps its registration.
  if (g_current) throw std::logic_error("an engine is already running: only one engine may live at a time");
  if (!clock_) clock_ = std::make_unique<FixedStepClock>();
  g_current = this;
  // Becomes scene 0, which makes the initial active_scene_ of 0 valid from the start.
  scene_names_.push_back("main");
}

Engine::~Engine() {
  // Background jobs own what they use, but they post to this engine when they end: wait for them
  // before anything goes. Their results are dropped with the queue.
  jobs_->wait_all();
  // Routines first: their frames may hold references into components.
  routines_.clear();
  // Tell every component that the app goes away, then free the tree.
  for (Component* c : std::vector<Component*>(order_)) {
    // The two flags keep the callbacks paired: on_disable only after on_enable was called,
    // on_destroy only after awake.
    if (c->enable_called_) guarded(c->describe(), [&] { c->on_disable(); });
    c->enable_called_ = false;
    if (c->awoken_) guarded(c->describe(), [&] { c->on_destroy(); });
  }
  // The callbacks above may have started new routines; these too must go while the components they
  // may refer to still exist.
  routines_.clear();
  order_.clear();
  components_.clear();
  scene_roots_.clear();
  objects_.clear();
  while (!services_order_.empty()) services_order_.pop_back();
  // Comes after the services are released, so their destructors can still reach the engine through
  // current().
  g_current = nullptr;
}

Engine* Engine::current() { return g_current; }

Engine& Engine::get() {
  if (!g_current) throw std::logic_error("no engine is running");
  return *g_current;
}

void Engine::log_failure(std::string_view context, std::string_view message) {
  std::string line(context);
  line += ": ";
  line += message;
  Log::error(line);
}

// ---- scenes and objects ----------------------------------------------------------------------

int Engine::create_scene(std::string name) {
  scene_names_.push_back(std::move(name));
  // The new scene becomes the active one: the first call after construction makes two names and
  // returns index 1.
  active_scene_ = static_cast<int>(scene_names_.size()) - 1;
  return active_scene_;
}

void Engine::set_active_scene(int scene) {
  if (scene < 0 || scene >= static_cast<int>(scene_names_.size()))
    throw std::out_of_range("no scene " + std::to_string(scene) + " to make active");
  active_scene_ = scene;
}

const std::string& Engine::scene_name(int scene) const {
  static const std::string kNone;
  if (scene < 0 || scene >= static_cast<int>(scene_names_.size())) return kNone;
  return scene_names_[static_cast<std::size_t>(scene)];
}

void Engine::unload_scene(int scene) {
  // Works on the copy that roots() returns; destroy only marks the trees, so the scene's objects
  // can still be found until the frame's destroys are flushed.
  for (GameObject* root : roots(scene)) destroy(*root);
}

GameObject& Engine::create_object(std::string name, GameObject* parent, int scene) {
  const ObjectId id = new_id();
  auto owned = std::make_unique<GameObject>(*this, id, std::move(name));
  GameObject& object = *owned;
  objects_.emplace(id, std::move(owned));
  if (parent) {
    // A child takes its parent's scene; the `scene` argument counts only for roots.
    object.scene_ = parent->scene_;
    object.parent_ = parent;
    parent->children_.push_back(&object);
  } else {
    object.scene_ = scene < 0 ? active_scene_ : scene;
    scene_roots_.push_back(&object);
  }
  return object;
}

void Engine::destroy(GameObject& object) {
  // Stops a second request for the same object. A child destroyed before its parent can still be
  // queued twice, which does no harm because flush_destroys looks each id up and passes over those
  // already freed.
  if (object.destroy_pending_) return;
  std::vector<GameObject*> subtree;
  collect_subtree(object, subtree);
  // Every object of the tree is listed, not only its top: one moved out of the tree before the end
  // of the frame still goes (the rest are gone with their parent by the time they come up).
  for (GameObject* o : subtree) {
    o->destroy_pending_ = true;
    // Marking the components at once makes the remaining update passes skip them and post_for drop
    // their tasks, although they are freed only later.
    for (auto& c : o->components_) c->destroy_pending_ = true;
    destroy_objects_.push_back(o->id());
  }
}

void Engine::destroy(Component& component) {
  if (component.destroy_pending_) return;
  component.destroy_pending_ = true;
  destroy_components_.push_back(component.id());
}

GameObject* Engine::find(ObjectId id) const {
  auto it = objects_.find(id);
  return it == objects_.end() ? nullptr : it->second.get();
}

Component* Engine::find_component(ComponentId id) const {
  auto it = components_.find(id);
  return it == components_.end() ? nullptr : it->second;
}

// A negative scene selects the roots of all scenes. Roots marked for destruction are included
// until they are freed.
std::vector<GameObject*> Engine::roots(int scene) const {
  std::vector<GameObject*> out;
  for (GameObject* r : scene_roots_)
    if (scene < 0 || r->scene_ == scene) out.push_back(r);
  return out;
}

GameObject* Engine::find_object(std::string_view name_or_path) const {
  if (name_or_path.empty()) return nullptr;
  std::string_view path = name_or_path;
  // The leading slash is optional and does not tie a single name to the roots: "/Lamp" is searched
  // at any depth, just like "Lamp".
  if (path.front() == '/') path.remove_prefix(1);
  const auto slash = path.find('/');
  if (slash != std::string_view::npos) {
    const std::string_view root_name = path.substr(0, slash);
    // Roots may share a name, so a root whose path leads to no active object does not end the
    // search; the next one of that name is tried.
    for (GameObject* r : scene_roots_)
      if (!r->destroy_pending_ && r->name() == root_name)
        if (GameObject* hit = r->find_child(path.substr(slash + 1)); hit && hit->active_in_hierarchy()) return hit;
    return nullptr;
  }
  // Depth-first over the active trees.
  std::vector<GameObject*> stack(scene_roots_.rbegin(), scene_roots_.rend());
  // Roots and children are pushed in reverse, so the first one is popped first and the search
  // follows tree order.
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    // Skipping an object also skips everything below it, so testing active_self at each level
    // amounts to testing the whole chain of parents.
    if (o->destroy_pending_ || !o->active_self()) continue;
    if (o->name() == path) return o;
    for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

void Engine::collect_subtree(GameObject& object, std::vector<GameObject*>& out) {
  out.push_back(&object);
  for (GameObject* child : object.children_) collect_subtree(*child, out);
}

// ---- component lifecycle -----------------------------------------------------------------------

void Engine::register_component(Component& c) {
  c.id_ = new_id();
  components_.emplace(c.id_, &c);
  order_.push_back(&c);
  // Queued even when the object is inactive; run_starts keeps the id waiting until the component
  // can start.
  pending_start_.push_back(c.id_);
  if (c.object_->active_in_hierarchy()) component_activated(c);
}

void Engine::component_activated(Component& c) {
  if (c.destroy_pending_) return;
  if (!c.awoken_) {
    // Set before the call, so an awake() that leads back here does not run a second time.
    c.awoken_ = true;
    guarded(c.describe(), [&] { c.awake(); });
  }
  // Tested after awake(), which may itself have disabled the component or deactivated its object.
  if (c.enabled_ && !c.enable_called_ && c.object_->active_in_hierarchy()) {
    c.enable_called_ = true;
    guarded(c.describe(), [&] { c.on_enable(); });
  }
}

void Engine::component_deactivated(Component& c) {
  // A component whose on_enable was not called gets no on_disable. Clearing the flag first also
  // keeps a nested deactivation from calling it twice.
  if (!c.enable_called_) return;
  c.enable_called_ = false;
  guarded(c.describe(), [&] { c.on_disable(); });
}

// Routines of a deactivated object are ended, not paused; activating it again does not bring them
// back.
void Engine::object_deactivated(GameObject& object) { stop_routines_on_object(object.id()); }

void Engine::run_starts() {
  if (pending_start_.empty()) return;
  std::vector<ComponentId> pending;
  // The swap lets start() register components or queue ids on a fresh list while this one is
  // walked; those wait for the next call.
  pending.swap(pending_start_);
  for (ComponentId id : pending) {
    Component* c = find_component(id);
    if (!c || c->destroy_pending_) continue;
    if (!c->is_active_and_enabled()) {
      pending_start_.push_back(id);  // starts when it first becomes active and enabled
      continue;
    }
    // Set before the call, so a start() that throws is not repeated and the component still
    // receives updates.
    c->started_ = true;
    guarded(c->describe(), [&] { c->start(); });
  }
}

void Engine::run_updates(bool late) {
  // Components added during the pass wait for the next frame (they have not started yet).
  const std::size_t count = order_.size();
  // An index survives a reallocation of order_ when a callback adds a component, where an iterator
  // would not. The second bound keeps it in range should the list shrink.
  for (std::size_t i = 0; i < count && i < order_.size(); ++i) {
    Component* c = order_[i];
    // Judged at each component's turn, so one that an earlier callback in this pass disabled or
    // destroyed is already skipped.
    if (!c->started_ || c->destroy_pending_ || !c->is_active_and_enabled()) continue;
    if (late)
      guarded(c->describe(), [&] { c->late_update(); });
    else
      guarded(c->describe(), [&] { c->update(); });
  }
}

std::uint64_t Engine::add_system(SystemPhase phase, std::string name, std::function<void()> fn) {
  const std::uint64_t id = new_id();
  systems_.push_back({id, phase, std::move(name), std::move(fn)});
  return id;
}

void Engine::remove_system(std::uint64_t id) {
  std::erase_if(systems_, [&](const System& s) { return s.id == id; });
}

void Engine::run_systems(SystemPhase phase) {
  // Runs from a copy so that a system may add or remove systems, itself included, without
  // invalidating the loop or the function being executed. One removed during the phase may still
  // run this time; one added waits for the next run of its phase.
  const std::vector<System> snapshot = systems_;
  for (const System& s : snapshot)
    if (s.phase == phase) guarded(s.name, s.fn);
}

void Engine::set_application_paused(bool paused) {
  for (Component* c : std::vector<Component*>(order_))
    if (!c->destroy_pending_ && c->is_active_and_enabled())
      guarded(c->describe(), [&] { c->on_application_pause(paused); });
}

// ---- frame loop --------------------------------------------------------------------------------

void Engine::step() {
  // The clock advanced with the time scale of that moment; a change made since (between frames)
  // still applies to this frame.
  if (time_.time_scale != scale_at_advance_) {
    // Takes back the step added at the last advance and adds it again at the new scale. With a
    // time of 2.0, an unscaled step of 0.1 and a scale changed from 1 to 0.5, time goes to 1.9 and
    // then to 1.95.
    time_.time -= time_.delta_time;
    time_.delta_time = time_.unscaled_delta_time * time_.time_scale;
    time_.time += time_.delta_time;
    scale_at_advance_ = time_.time_scale;
  }
  run_systems(SystemPhase::Input);
  run_starts();
  run_updates(false);
  resume_routines(false);
  run_updates(true);
  run_systems(SystemPhase::Animate);
  run_systems(SystemPhase::Render);
  in_end_of_frame_ = true;
  resume_routines(true);
  in_end_of_frame_ = false;
  // Runs before the destroys, so whatever a task destroys is freed in this same frame.
  drain_queue();
  flush_destroys();
  run_systems(SystemPhase::Present);
  // Advancing last means that code running between two steps already sees the time and frame count
  // of the coming frame.
  advance_clock();
}

void Engine::run(std::int64_t frames) {
  // Discards an earlier quit request; only one made during this run ends it.
  quit_requested_ = false;
  for (std::int64_t i = 0; i < frames && !quit_requested_; ++i) step();
}

bool Engine::run_until(const std::function<bool()>& done, std::int64_t max_frames) {
  quit_requested_ = false;
  for (std::int64_t i = 0; i < max_frames && !quit_requested_; ++i) {
    if (done()) return true;
    step();
  }
  // Checked once more after the loop, so a condition met by the last allowed frame, or by the
  // frame that asked to quit, still counts as success.
  return done();
}

void Engine::advance_clock() {
  const double d = clock_->next_delta();
  time_.frame_count += 1;
  time_.unscaled_delta_time = d;
  time_.unscaled_time += d;
  // A scale of 0 freezes scaled time while the frame count and unscaled time go on.
  time_.delta_time = d * time_.time_scale;
  time_.time += time_.delta_time;
  scale_at_advance_ = time_.time_scale;
}

// ---- routines ----------------------------------------------------------------------------------

RoutineId Engine::start_routine(const RoutineOwner& owner, Routine routine) {
  if (!routine) return {};
  // A zero object id means the routine is tied to no object, and the activity check is skipped.
  if (owner.object_id) {
    GameObject* object = find(owner.object_id);
    if (!object || object->destroy_pending_ || !object->active_in_hierarchy()) {
      Log::error(std::string(owner.label) +
                 ": a routine cannot start while its object is inactive or destroyed");
      return {};
    }
  }
  auto state = std::make_unique<RoutineState>();
  state->engine = this;
  state->id = new_id();
  state->owner_id = owner.owner_id;
  state->object_id = owner.object_id;
  state->label = std::string(owner.label);
  state->root = std::move(routine);
  state->root.handle().promise().state = state.get();
  state->current = state->root.handle();
  RoutineState& ref = *state;
  // Copied out now because a routine that finishes in its first step is erased inside resume,
  // which leaves `ref` dangling.
  const RoutineId id{state->id};
  routines_.emplace(state->id, std::move(state));
  // The first step runs right here, within the caller, up to the routine's first wait. The state
  // must already be in the map, since resume erases it there when the routine ends.
  resume(ref);
  return id;
}

void Engine::resume(RoutineState& state) {
  // The old wait is cleared before the step, because the step may register its next wait; clearing
  // afterwards would wipe that one.
  state.wait = WaitKind::None;
  state.predicate = nullptr;
  // While this is set, stop_routine only marks the routine instead of destroying the frame that is
  // executing.
  state.running = true;
  state.current.resume();
  state.running = false;
  // The end is judged by the root coroutine, not by the handle that was just resumed.
  auto root = state.root.handle();
  if (root.done() || state.stopped) {
    if (root.done() && root.promise().error) {
      try {
        std::rethrow_exception(root.promise().error);
      } catch (const std::exception& e) {
        log_failure(state.label, e.what());
      } catch (...) {
        log_failure(state.label, "unknown exception");
      }
    }
    // Frees the state and its coroutine, so callers must not touch the state after resume returns.
    routines_.erase(state.id);
  }
}

void Engine::resume_routines(bool end_of_frame_pass) {
  // Ids are collected first because a step may start or stop any routine. The map is ordered by
  // id, so routines resume in the order they were started, and those started during the pass are
  // not visited.
  std::vector<std::uint64_t> ids;
  ids.reserve(routines_.size());
  for (const auto& [id, s] : routines_) ids.push_back(id);
  for (std::uint64_t id : ids) {
    auto it = routines_.find(id);
    if (it == routines_.end()) continue;
    RoutineState& s = *it->second;
    if (s.running || s.stopped) continue;
    bool ready = false;
    if (end_of_frame_pass) {
      ready = s.wait == WaitKind::EndOfFrame && time_.frame_count >= s.resume_frame;
    } else {
      switch (s.wait) {
        case WaitKind::NextFrame: ready = time_.frame_count >= s.resume_frame; break;
        case WaitKind::Seconds:
          // The allowance lets a target of 2 pass when the summed time is 1.9999999999, instead of
          // waiting one more frame.
          ready = time_.frame_count >= s.resume_frame && time_.time + kTimeEpsilon >= s.target;
          break;
        case WaitKind::SecondsRealtime:
          // Measured in unscaled time, so this wait also runs out while the time scale is 0.
          ready = time_.frame_count >= s.resume_frame && time_.unscaled_time + kTimeEpsilon >= s.target;
          break;
        case WaitKind::Until:
          if (time_.frame_count >= s.resume_frame && s.predicate) {
            bool holds = false;
            // Running while the condition runs: one that stops its own routine (or deactivates
            // its object) only marks it, instead of freeing the condition under its own feet.
            s.running = true;
            const bool checked = guarded(s.label, [&] { holds = s.predicate(); });
            s.running = false;
            if (!checked || s.stopped) {
              routines_.erase(id);  // a failing condition ends the routine
              continue;
            }
            ready = holds;
          }
          break;
        // A wait for a background job is resumed by job_finished, and one for the end of the frame
        // by the other pass.
        default: break;
      }
    }
    if (ready) resume(s);
  }
}

void Engine::stop_routine(RoutineId id) {
  auto it = routines_.find(id.value);
  if (it == routines_.end()) return;
  // A routine may be stopped by its own step or by code it calls, and destroying a coroutine that
  // is not suspended is undefined behaviour.
  if (it->second->running) {
    it->second->stopped = true;  // freed when its current step returns
    return;
  }
  routines_.erase(it);
}

void Engine::stop_routines_of(std::uint64_t owner_id) {
  // Ids are gathered first because stop_routine erases from the map being searched.
  std::vector<std::uint64_t> ids;
  for (const auto& [id, s] : routines_)
    if (s->owner_id == owner_id) ids.push_back(id);
  for (auto id : ids) stop_routine({id});
}

void Engine::stop_routines_on_object(ObjectId object) {
  std::vector<std::uint64_t> ids;
  for (const auto& [id, s] : routines_)
    if (s->object_id == object) ids.push_back(id);
  for (auto id : ids) stop_routine({id});
}

bool Engine::is_running(RoutineId id) const {
  auto it = routines_.find(id.value);
  // A routine marked as stopped counts as ended even while its last step is still on the stack.
  return it != routines_.end() && !it->second->stopped;
}

// ---- queue and destroys ------------------------------------------------------------------------

void Engine::post(std::function<void()> task) {
  {
    std::lock_guard lock(queue_mutex_);
    queue_.push_back(std::move(task));
  }
  // Notified after the lock is released, so the woken thread does not run straight into a held
  // mutex.
  queue_posted_.notify_all();
}

bool Engine::wait_for_posted(double seconds) {
  std::unique_lock lock(queue_mutex_);
  const auto wait = std::chrono::duration<double>(std::max(0.0, seconds));
  // The predicate covers both spurious wake-ups and a task queued before the call. The queue is
  // only looked at here; drain_queue empties it.
  return queue_posted_.wait_for(lock, wait, [this] { return !queue_.empty(); });
}

void Engine::post_for(ComponentRef owner, std::function<void()> task) {
  // Captures the id rather than a pointer; the lookup happens when the queue is drained, by which
  // time the component may be gone.
  post([this, owner, task = std::move(task)] {
    Component* c = find_component(owner.id);
    if (c && !c->destroy_pending_) task();
  });
}

void Engine::post_for(std::weak_ptr<const void> owner, std::function<void()> task) {
  post([owner = std::move(owner), task = std::move(task)] {
    if (const std::shared_ptr<const void> held = owner.lock()) task();
  });
}

bool Engine::owner_gone(const RoutineState& state) const {
  // An owner id that resolves to no component does not count as gone by itself; the object check
  // below then decides.
  if (Component* c = find_component(state.owner_id); c && c->destroy_pending_) return true;
  if (state.object_id) {
    GameObject* object = find(state.object_id);
    if (!object || object->destroy_pending_) return true;
  }
  return false;
}

void Engine::job_finished(std::uint64_t routine, std::uint64_t job) {
  auto it = routines_.find(routine);
  if (it == routines_.end()) return;  // stopped or its owner destroyed: the result is dropped
  RoutineState& state = *it->second;
  // The job number must match as well, so a late report from an earlier job cannot resume a
  // routine that now waits for another.
  if (state.stopped || state.running || state.wait != WaitKind::Job || state.job != job) return;
  if (owner_gone(state)) {
    routines_.erase(it);  // would stop at the end of the frame anyway; it must not see the result
    return;
  }
  // Cleared before the step, since resume may free the state.
  state.job = 0;
  resume(state);
}

void Engine::drain_queue() {
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard lock(queue_mutex_);
    // Only the swap happens under the lock. Tasks run without it, so one that posts again does not
    // deadlock; its task waits for the next drain.
    tasks.swap(queue_);
  }
  for (auto& task : tasks) guarded("main-thread task", task);
}

void Engine::flush_destroys() {
  // Destroying may queue more destroys (on_destroy of one object destroying another): loop.
  while (!destroy_components_.empty() || !destroy_objects_.empty()) {
    // Swapped into a local list so that callbacks can queue further destroys meanwhile; the outer
    // loop picks those up in its next round.
    std::vector<ComponentId> comps;
    comps.swap(destroy_components_);
    for (ComponentId id : comps)
      if (Component* c = find_component(id)) destroy_component_now(*c);
    std::vector<ObjectId> objs;
    objs.swap(destroy_objects_);
    for (ObjectId id : objs)
      if (GameObject* o = find(id)) destroy_now(*o);
  }
}

void Engine::destroy_component_now(Component& c) {
  stop_routines_of(c.id_);
  if (c.enable_called_) {
    c.enable_called_ = false;
    guarded(c.describe(), [&] { c.on_disable(); });
  }
  if (c.awoken_) guarded(c.describe(), [&] { c.on_destroy(); });
  // Repeated because on_disable or on_destroy may have started routines for this component after
  // the first stop.
  stop_routines_of(c.id_);
  const ComponentId id = c.id_;
  components_.erase(id);
  std::erase(order_, &c);
  GameObject& owner = *c.object_;
  // This frees the component, so it comes after the id map and the update order have let go of it;
  // `c` is invalid from here on.
  std::erase_if(owner.components_, [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
}

void Engine::destroy_now(GameObject& object) {
  // Children first, so a parent's on_destroy still sees a consistent (if shrinking) tree. Until
  // nothing is left: an on_destroy may add a child or a component to this very object, and the
  // tree must not keep a child whose parent is freed.
  while (!object.children_.empty() || !object.components_.empty()) {
    while (!object.children_.empty()) destroy_now(*object.children_.back());
    // Inside the loop because callbacks in an earlier round may have started new routines on this
    // object.
    stop_routines_on_object(object.id());
    while (!object.components_.empty()) destroy_component_now(*object.components_.back());
  }
  // Leaving the parent's list is also what lets the parent's own loop over its children come to an
  // end.
  if (object.parent_)
    std::erase(object.parent_->children_, &object);
  else
    std::erase(scene_roots_, &object);
  // Drops the owning pointer; `object` must not be used after this.
  objects_.erase(object.id());
}

}  // namespace gr
