#pragma once
// A state graph attached to a scene object as a component: states that run actions, transitions
// labelled by event names, the graph's own variables, and the event queue that drives it.
//
// Running:
//  - The graph enters its start state in its first start() (or at the first event it gets, if
//    that comes earlier). Disabling the component or deactivating its object leaves the current
//    state (actions' on_exit, their routines stopped) and drops queued events; enabling it again
//    enters the start state anew. Graph variables keep their values throughout.
//  - Entering a state enters its actions in order; each frame (update) the unfinished actions of
//    the current state get on_update.
//  - An event goes through a queue: the current state's transition for it is taken, else the
//    graph's global transition for it, else it is ignored. Events raised while the graph is busy
//    (inside an action's callback, including events that action sends to its own graph through a
//    component) wait until that callback returns; actions of the state not yet entered are skipped
//    when a waiting event will leave the state. An event fired by an action is meant for the state
//    that fired it and is dropped if that state has been left meanwhile.
//  - When every action of the current state has finished (at once for a state without actions),
//    the graph receives the standard event "FINISHED".
//  - A chain of more than kMaxTransitions transitions without waiting for a frame (a loop of
//    states that finish at once) is stopped with an error in the log.
//  - Events sent to a disabled graph, or to one without states, are ignored.
//
// Variables looked up by name (variable()): the graph's own, else the board's, else a fresh
// unattached one after logging the missing name.
//
// "The graph on an object" means the first StateGraph attached to it: first_graph().
// Main thread only.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/graph/GraphState.h"
#include "platform/graph/VariableSet.h"

namespace gr {

class StateGraph : public Component {
 public:
  static constexpr std::string_view kFinished = "FINISHED";
  static constexpr int kMaxTransitions = 1000;

  StateGraph();
  ~StateGraph() override;

  // The graph's name for messages (scene data; may be empty).
  std::string graph_name;

  // ---- definition: the scene loader builds graphs with these, tests may too -----------------
  // Declares an event name (declaring one twice is harmless). "FINISHED" is always known.
  void add_event(std::string name);
  bool has_event(std::string_view name) const;
  const std::vector<std::string>& events() const { return events_; }
  // Adds a state and returns its index; the first state added is the start state unless
  // set_start_state says otherwise. Throws std::invalid_argument for a duplicate name.
  std::size_t add_state(std::string name);
  std::optional<std::size_t> find_state(std::string_view name) const;
  const GraphState& state(std::size_t index) const { return *states_.at(index); }
  std::size_t state_count() const { return states_.size(); }
  void set_start_state(std::size_t index);
  std::optional<std::size_t> start_state() const { return start_; }
  // Appends an action to a state and returns it.
  Action& add_action(std::size_t state, std::unique_ptr<Action> action);
  // Throws std::invalid_argument for an undeclared event, an unknown state or a second
  // transition for the same event out of one state.
  void add_transition(std::size_t from, std::string_view event, std::size_t to);
  void add_global_transition(std::string_view event, std::size_t to);
  const std::map<std::string, std::size_t, std::less<>>& global_transitions() const { return global_; }

  VariableSet& variables() { return variables_; }
  const VariableSet& variables() const { return variables_; }

  // ---- use ------------------------------------------------------------------------------------
  // The graph's variable of that name, else the board's, else a fresh one (the miss is logged).
  VariablePtr variable(std::string_view name, VariableKind kind,
                       VariableKind element_kind = VariableKind::Variant) const;
  VariablePtr get_bool(std::string_view name) const { return variable(name, VariableKind::Bool); }
  VariablePtr get_string(std::string_view name) const { return variable(name, VariableKind::String); }
  VariablePtr get_texture(std::string_view name) const { return variable(name, VariableKind::Texture); }
  VariablePtr get_array(std::string_view name, VariableKind element_kind = VariableKind::Variant) const {
    return variable(name, VariableKind::Array, element_kind);
  }

  // Sends an event by name (see the class comment).
  void send_event(std::string_view name);
  // The same as the registered operation "SendEvent", for graphs and components calling by name.
  void send_event_by_name(std::string name) { send_event(name); }

  // Observers of every event sent to any graph with send_event (the CLI waits for a recording's
  // "t" or "ok" this way; tests watch the flow). The observer runs before the graph handles the
  // event. Remove it again with the returned id.
  using EventObserver = std::function<void(const StateGraph& graph, std::string_view event)>;
  static std::uint64_t observe_events(EventObserver observer);
  static void stop_observing(std::uint64_t id);

  // True between entering the start state and being disabled.
  bool running() const { return running_; }
  // The current state's name; empty when not running.
  std::string_view current_state() const;

  // "StateGraph 'flow' on 'Canvas/Panel'" for log lines.
  std::string describe_graph() const;

  void on_enable() override;
  void start() override;
  void update() override;
  void on_disable() override;
  void on_destroy() override;

 private:
  friend class Action;
  struct PendingEvent {
    std::string name;
    std::uint64_t entry = 0;  // the state entry that fired it; 0: valid in any state
  };

  void deliver(std::string name, std::uint64_t entry);
  void start_graph();
  void process();
  template <class F>
  void run_busy(F&& f);
  void switch_to(std::size_t state);
  void enter(std::size_t state);
  void exit_current();
  void check_finished();
  bool interrupted() const;
  bool applies(const PendingEvent& e) const;
  std::optional<std::size_t> transition_for(std::string_view event) const;
  bool in_entry(std::uint64_t entry) const { return running_ && entry_ == entry; }

  std::vector<std::string> events_;
  std::vector<std::unique_ptr<GraphState>> states_;
  std::map<std::string, std::size_t, std::less<>> global_;
  std::optional<std::size_t> start_;
  VariableSet variables_;

  bool running_ = false;
  bool ran_before_ = false;
  std::size_t current_ = 0;
  std::uint64_t entry_ = 0;  // counts state entries, so stale events can be told apart
  bool finished_sent_ = false;
  int busy_ = 0;
  std::deque<PendingEvent> queue_;
};

// The first state graph attached to `object`, or nullptr.
StateGraph* first_graph(GameObject& object);

}  // namespace gr
