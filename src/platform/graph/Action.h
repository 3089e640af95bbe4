#pragma once
// Base of every graph action: the standard ones (actions/) and the app's own (`checkfolder`...).
//
// A graph runs an action while the state holding it is current:
//   reset()     puts the parameters back to their defaults; called once when the action is made,
//               before the scene binds its parameters
//   on_enter()  the state was entered: read the inputs and start the work here
//   on_update() once per frame while the state is current and the action has not finished
//   on_exit()   the state is being left (the action's routines are stopped right after)
// Each runs inside the engine's error guard: an exception is logged with the action, the state
// and the object, and ends only that call (the action stays unfinished).
//
// Services for the action: finish() (when every action of the state has finished the graph gets
// the event "FINISHED"), fire() an event parameter (empty: nothing), start_routine() (owned by
// the action: stopped when the state is left and when the graph's object is deactivated or
// destroyed), resolve() an owner-or-object parameter, graph().
//
// Report outcomes in this order: write the outputs, fire the event, then finish, so the state the
// event reaches sees the outputs and "FINISHED" does not overtake the event.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/engine/Routine.h"
#include "platform/graph/EventParam.h"
#include "platform/graph/OwnerOrObject.h"
#include "platform/graph/VariableKind.h"

namespace gr {

class Engine;
class GameObject;
class StateGraph;

// How the scene loader reads a constant given for a variant parameter (see constant_kind).
struct ConstantKind {
  VariableKind kind = VariableKind::Variant;
  VariableKind element_kind = VariableKind::Variant;
};

class Action {
 public:
  Action() = default;
  virtual ~Action() = default;
  Action(const Action&) = delete;
  Action& operator=(const Action&) = delete;

  virtual void reset() {}
  virtual void on_enter() {}
  virtual void on_update() {}
  virtual void on_exit() {}

  // Checked once the scene has set every parameter: a non-empty message refuses the graph.
  virtual std::string check() const { return {}; }
  // The kind a constant for the variant parameter `param` (item `index` of a list) is read as;
  // variant (the JSON's own kind) unless the action knows better, e.g. from another parameter.
  virtual ConstantKind constant_kind(std::string_view param, std::size_t index) const;

  // ---- services ------------------------------------------------------------------------------
  void finish();
  bool finished() const { return finished_; }
  // The graph takes the transition labelled with the event's name, if its state has one. Fired
  // from a state that is no longer current, or with an empty parameter, nothing happens.
  void fire(const EventParam& event);
  RoutineId start_routine(Routine routine);
  void stop_routines();
  // The scene object a parameter names: the graph's object by default; nullptr when it names
  // nothing or an object that is gone.
  GameObject* resolve(const OwnerOrObject& param) const;

  StateGraph& graph() const;
  // The object of the graph running the action.
  GameObject& owner() const;
  Engine& engine() const;
  // Owner id of the action's routines.
  std::uint64_t id() const { return id_; }
  // The state holding the action is the graph's current state.
  bool active() const;
  const std::string& state_name() const;
  // The registered type name.
  std::string type_name() const;
  // "checkfolder in state 'Check' of StateGraph on 'Flow'" for log lines.
  std::string describe() const;

 private:
  friend class StateGraph;
  StateGraph* graph_ = nullptr;
  std::size_t state_ = 0;
  std::uint64_t id_ = 0;
  bool entered_ = false;
  bool finished_ = false;
};

// An operation of an action registered with `op` that returns a Routine runs it as the action's.
RoutineId start_owned_routine(Action& self, Routine routine);

}  // namespace gr
