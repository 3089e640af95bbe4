/*
 * Runs a state machine whose states hold actions. The definition calls check their input and throw
 * before they store anything; states and events must exist before a transition can name them. Once
 * running, events go into one queue, and process() drains it only when busy_ is zero, so a
 * transition waits until the outermost action callback has returned. entry_ changes whenever a
 * state is entered or left, which is how events fired by a state that is already gone are
 * recognised and dropped.
 */
#include "platform/graph/StateGraph.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/graph/Board.h"

namespace gr {

StateGraph::StateGraph() = default;

StateGraph::~StateGraph() {
  // Action routines hold pointers into the actions destroyed with this graph.
  if (Engine* e = Engine::current())
    for (const auto& s : states_)
      for (const auto& a : s->actions_) e->stop_routines_of(a->id());
}

// ---- definition --------------------------------------------------------------------------------

void StateGraph::add_event(std::string name) {
  if (name.empty()) throw std::invalid_argument("an event needs a name");
  if (!has_event(name)) events_.push_back(std::move(name));
}

// kFinished counts as declared without being listed, so transitions can use it freely and
// add_event() with that name adds nothing.
bool StateGraph::has_event(std::string_view name) const {
  return name == kFinished || std::find(events_.begin(), events_.end(), name) != events_.end();
}

std::size_t StateGraph::add_state(std::string name) {
  if (name.empty()) throw std::invalid_argument("a state needs a name");
  if (find_state(name)) throw std::invalid_argument("a second state named '" + name + "'");
  states_.push_back(std::make_unique<GraphState>(std::move(name)));
  // The first state added, index 0, is the start state unless set_start_state() picks another.
  if (!start_) start_ = 0;
  return states_.size() - 1;
}

std::optional<std::size_t> StateGraph::find_state(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i)
    if (states_[i]->name_ == name) return i;
  return std::nullopt;
}

void StateGraph::set_start_state(std::size_t index) {
  if (index >= states_.size()) throw std::invalid_argument("no state with index " + std::to_string(index));
  start_ = index;
}

Action& StateGraph::add_action(std::size_t state, std::unique_ptr<Action> action) {
  if (state >= states_.size()) throw std::invalid_argument("no state with index " + std::to_string(state));
  if (!action) throw std::invalid_argument("no action given");
  action->graph_ = this;
  action->state_ = state;
  // This id is the handle by which the action's routines are stopped when its state is left or the
  // graph goes away.
  action->id_ = engine().new_id();
  states_[state]->actions_.push_back(std::move(action));
  return *states_[state]->actions_.back();
}

void StateGraph::add_transition(std::size_t from, std::string_view event, std::size_t to) {
  if (from >= states_.size() || to >= states_.size()) throw std::invalid_argument("no such state");
  if (!has_event(event))
    throw std::invalid_argument("the event '" + std::string(event) + "' is not declared in \"events\"");
  auto& t = states_[from]->transitions_;
  if (t.count(event))
    throw std::invalid_argument("state '" + states_[from]->name_ + "' already has a transition for '" +
                                std::string(event) + "'");
  t.emplace(std::string(event), to);
}

void StateGraph::add_global_transition(std::string_view event, std::size_t to) {
  if (to >= states_.size()) throw std::invalid_argument("no such state");
  if (!has_event(event))
    throw std::invalid_argument("the event '" + std::string(event) + "' is not declared in \"events\"");
  if (global_.count(event))
    throw std::invalid_argument("a second global transition for '" + std::string(event) + "'");
  global_.emplace(std::string(event), to);
}

// ---- variables ---------------------------------------------------------------------------------

VariablePtr StateGraph::variable(std::string_view name, VariableKind kind, VariableKind element_kind) const {
  // The graph's own variable hides a board variable of the same name. If its kind is wrong the
  // board isn't tried, even when it holds a match; the request goes to fresh_variable with a
  // message saying what was wrong.
  if (VariablePtr own = variables_.find(name)) {
    if (variable_matches(*own, kind, element_kind)) return own;
    return fresh_variable(name, kind, element_kind,
                          describe_graph() + ": its " + own->describe() + " is not a " +
                              lookup_label(kind, element_kind));
  }
  const Board& board = service<Board>();
  if (VariablePtr global = board.find(name)) {
    if (variable_matches(*global, kind, element_kind)) return global;
    return fresh_variable(name, kind, element_kind,
                          describe_graph() + ": the board's " + global->describe() + " is not a " +
                              lookup_label(kind, element_kind));
  }
  return fresh_variable(name, kind, element_kind,
                        describe_graph() + " has no variable \"" + std::string(name) + "\" (" +
                            lookup_label(kind, element_kind) + ") and neither has the board");
}

// ---- running -----------------------------------------------------------------------------------

std::string_view StateGraph::current_state() const {
  if (!running_) return {};
  return states_[current_]->name_;
}

std::string StateGraph::describe_graph() const {
  std::string out = "StateGraph";
  if (!graph_name.empty()) out += " '" + graph_name + "'";
  return out + " on '" + game_object().path() + "'";
}

void StateGraph::on_enable() {
  // The first time the graph starts in start(); after a disable it starts again at once.
  if (ran_before_) start_graph();
}

void StateGraph::start() { start_graph(); }

void StateGraph::update() {
  if (!running_) return;
  const std::uint64_t entry = entry_;
  run_busy([&] {
    for (const auto& a : states_[current_]->actions_) {
      // An earlier action in this loop may have queued an event that leads out of the state, or
      // disabled the graph; the remaining actions then get no update.
      if (!in_entry(entry) || interrupted()) break;
      if (!a->entered_ || a->finished_) continue;
      engine().guarded(a->describe(), [&] { a->on_update(); });
    }
  });
}

void StateGraph::on_disable() {
  if (!running_) return;
  // Held up during the exit so that an event queued by an on_exit can't start a transition halfway
  // through; whatever is in the queue is discarded below.
  ++busy_;
  exit_current();
  --busy_;
  running_ = false;
  queue_.clear();
}

void StateGraph::on_destroy() {
  for (const auto& s : states_)
    for (const auto& a : s->actions_) engine().stop_routines_of(a->id());
}

namespace {
std::map<std::uint64_t, StateGraph::EventObserver>& event_observers() {
  static std::map<std::uint64_t, StateGraph::EventObserver> observers;
  return observers;
}
std::uint64_t g_next_observer = 1;
}  // namespace

std::uint64_t StateGraph::observe_events(EventObserver observer) {
  const std::uint64_t id = g_next_observer++;
  event_observers()[id] = std::move(observer);
  return id;
}

void StateGraph::stop_observing(std::uint64_t id) { event_observers().erase(id); }

void StateGraph::send_event(std::string_view name) {
  // Iterates over a copy so that an observer may add or remove observers while being called. One
  // removed during the round is still called in that round.
  for (const auto& [id, observer] : std::map(event_observers())) observer(*this, name);
  deliver(std::string(name), 0);
}

void StateGraph::deliver(std::string name, std::uint64_t entry) {
  if (!is_active_and_enabled()) {
    Log::info(describe_graph() + ": event '" + name + "' ignored: the graph is not active");
    return;
  }
  // An event can arrive before start() has run. The start state is then entered first and the
  // event is handled from there; the later start() finds running_ set and does nothing.
  if (!running_) start_graph();
  if (!running_) {
    Log::info(describe_graph() + ": event '" + name + "' ignored: the graph has no states");
    return;
  }
  queue_.push_back({std::move(name), entry});
  process();
}

void StateGraph::start_graph() {
  if (running_ || states_.empty() || !start_ || !is_active_and_enabled()) return;
  running_ = true;
  ran_before_ = true;
  run_busy([&] { enter(*start_); });
}

template <class F>
void StateGraph::run_busy(F&& f) {
  // Calls may nest: an inner one brings busy_ from 2 back to 1, so its process() returns at once
  // and only the outermost drains the queue. If the callback throws, the count is restored but the
  // queue is left for the next process().
  ++busy_;
  try {
    f();
  } catch (...) {
    --busy_;
    throw;
  }
  --busy_;
  process();
}

void StateGraph::process() {
  if (busy_) return;  // the outermost caller drains the queue when its callback returns
  ++busy_;
  // Counts one drain of the queue, not one frame, and only events that really lead to a
  // transition.
  int transitions = 0;
  while (running_ && !queue_.empty()) {
    PendingEvent e = std::move(queue_.front());
    queue_.pop_front();
    if (!applies(e)) continue;
    // Looked up when the event is taken out, not when it was sent. If X and Y are sent in state A
    // and X leads to B, Y is matched against B's transitions.
    const auto target = transition_for(e.name);
    if (!target) {
      if (e.name != kFinished)
        Log::info(describe_graph() + ": event '" + e.name + "' ignored in state '" + states_[current_]->name_ + "'");
      continue;
    }
    if (++transitions > kMaxTransitions) {
      Log::error(describe_graph() + ": more than " + std::to_string(kMaxTransitions) +
                 " transitions without a frame in between; stopped in state '" + states_[current_]->name_ +
                 "' (look for a loop of states that finish at once)");
      queue_.clear();
      break;
    }
    switch_to(*target);
  }
  --busy_;
}

// Entry 0, used by send_event(), fits whatever state is current. An event tagged 5 fits only while
// entry_ is 5; once exit_current() has made it 6, the event is skipped.
bool StateGraph::applies(const PendingEvent& e) const { return e.entry == 0 || e.entry == entry_; }

std::optional<std::size_t> StateGraph::transition_for(std::string_view event) const {
  const auto& own = states_[current_]->transitions_;
  // A state's own transition takes precedence over a global one for the same event.
  if (auto it = own.find(event); it != own.end()) return it->second;
  if (auto it = global_.find(event); it != global_.end()) return it->second;
  return std::nullopt;
}

bool StateGraph::interrupted() const {
  // Only a queued event that would cause a transition counts. One that the current state and the
  // global transitions both ignore doesn't keep the other actions from running.
  for (const auto& e : queue_)
    if (applies(e) && transition_for(e.name)) return true;
  return false;
}

void StateGraph::switch_to(std::size_t state) {
  exit_current();
  if (running_) enter(state);  // an on_exit may have disabled the graph
}

void StateGraph::enter(std::size_t state) {
  current_ = state;
  const std::uint64_t entry = ++entry_;
  finished_sent_ = false;
  const auto& actions = states_[state]->actions_;
  // Cleared for the whole state before the first on_enter, so that flags left from an earlier
  // visit can't make check_finished() see an action as done before it has been entered.
  for (const auto& a : actions) {
    a->entered_ = false;
    a->finished_ = false;
  }
  for (const auto& a : actions) {
    // Actions skipped here keep entered_ false, so exit_current() won't call their on_exit and the
    // state can't count as finished.
    if (!in_entry(entry) || interrupted()) break;
    a->entered_ = true;
    engine().guarded(a->describe(), [&] { a->on_enter(); });
  }
  // Needed for a state without actions, which finishes at once, and for one whose actions were all
  // done by the end of on_enter.
  if (in_entry(entry)) check_finished();
}

void StateGraph::exit_current() {
  for (const auto& a : states_[current_]->actions_) {
    if (!a->entered_) continue;
    // Unmarked first: an on_exit that disables the graph exits the state again from on_disable,
    // which must not exit this action a second time.
    a->entered_ = false;
    engine().guarded(a->describe(), [&] { a->on_exit(); });
    engine().stop_routines_of(a->id());
  }
  ++entry_;  // nothing fired by the state just left applies any more
}

void StateGraph::check_finished() {
  if (!running_ || finished_sent_) return;
  for (const auto& a : states_[current_]->actions_)
    if (!a->entered_ || !a->finished_) return;
  // Set before process(), which may switch states, so one entry reports its finish once. The event
  // carries the current entry: if an event queued earlier leaves the state first, the finish is
  // dropped and doesn't advance the next state.
  finished_sent_ = true;
  queue_.push_back({std::string(kFinished), entry_});
  process();
}

StateGraph* first_graph(GameObject& object) { return object.get_component<StateGraph>(); }

}  // namespace gr
