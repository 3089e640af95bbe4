/*
 * Gives an action its services while a graph runs it. Nearly everything starts from graph_:
 * without one the action counts as inactive, fire, finish and stop_routines do nothing, and asking
 * for the graph, the owner or the engine throws. Finishing, firing and starting a routine also
 * need the action to be entered and its state to be current.
 */
#include "platform/graph/Action.h"

#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/graph/ActionRegistry.h"
#include "platform/graph/StateGraph.h"

namespace gr {

ConstantKind Action::constant_kind(std::string_view, std::size_t) const { return {}; }

StateGraph& Action::graph() const {
  if (!graph_) throw std::logic_error(type_name() + ": the action is not part of a graph");
  return *graph_;
}

GameObject& Action::owner() const { return graph().game_object(); }

Engine& Action::engine() const { return graph().engine(); }

bool Action::active() const { return graph_ && graph_->running_ && graph_->current_ == state_; }

// The result is a reference, so the empty name has to be a static that outlives the call.
const std::string& Action::state_name() const {
  static const std::string kNone;
  return graph_ ? graph_->state(state_).name() : kNone;
}

// An unregistered type falls back to its C++ type name, so log lines still name something.
std::string Action::type_name() const {
  if (const ActionClass* c = ActionRegistry::instance().class_of(*this)) return c->name();
  return detail::demangle(typeid(*this));
}

std::string Action::describe() const {
  if (!graph_) return type_name();
  return type_name() + " in state '" + state_name() + "' of " + graph_->describe_graph();
}

void Action::finish() {
  if (finished_ || !entered_ || !active()) return;
  // Set before the graph checks, so this action already counts as finished there; a repeated call
  // returns above.
  finished_ = true;
  graph_->check_finished();
}

void Action::fire(const EventParam& event) {
  if (event.empty() || !entered_ || !active()) return;
  graph_->deliver(event.name(), graph_->entry_);
}

RoutineId Action::start_routine(Routine routine) {
  if (!active() || !entered_) {
    Log::warning(describe() + ": a routine can only start while the action's state is current");
    return {};
  }
  const std::string label = describe();
  return engine().start_routine(RoutineOwner{id_, owner().id(), label}, std::move(routine));
}

void Action::stop_routines() {
  if (graph_) engine().stop_routines_of(id_);
}

// The id is looked up again at each call, and an object already marked for destruction counts as
// gone.
GameObject* Action::resolve(const OwnerOrObject& param) const {
  if (param.uses_owner()) return &owner();
  const ObjectRef ref = param.object.get();
  if (!ref) return nullptr;
  GameObject* o = engine().find(ref.id);
  return o && !o->destroy_pending() ? o : nullptr;
}

RoutineId start_owned_routine(Action& self, Routine routine) { return self.start_routine(std::move(routine)); }

}  // namespace gr
