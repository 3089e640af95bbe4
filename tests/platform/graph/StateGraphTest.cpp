/*
 * Pins down how a StateGraph runs: its start state is entered in the first frame, the state's
 * actions are updated frame by frame, and an event that has a transition exits the old state and
 * enters the new one before send_event returns. ProbeAction writes its tag and the hook that ran
 * to a journal, which shows the order of calls; tests that care only about later steps clear it
 * after the start. Other tests leave a state while its actions are still busy, by event,
 * deactivation or destruction, and check that nothing of them lives on. The last group covers how
 * a graph finds variables of its own and on the board.
 */
#include "GraphTestSupport.h"

namespace gr::testing {
namespace {

using StateGraphRun = GraphFixture;

// A -> B on "go", B -> A on "back", "reset" from anywhere to A.
const std::string kTwoStates = R"({
  "name": "flow",
  "events": ["go", "back", "reset", "other"],
  "states": [
    {"name": "A", "actions": [{"type": "ProbeAction", "tag": "a"}], "transitions": {"go": "B"}},
    {"name": "B", "actions": [{"type": "ProbeAction", "tag": "b"}], "transitions": {"back": "A", "reset": "B"}}
  ],
  "globalTransitions": {"reset": "A"}
})";

TEST_F(StateGraphRun, StartsInTheStartStateInItsFirstFrame) {
  load(one_graph(kTwoStates));
  // Loading only builds the graph. No state is entered and no action runs before the first frame.
  EXPECT_FALSE(graph("G").running());
  engine.step();
  EXPECT_EQ(graph("G").current_state(), "A");
  // Entered in start(), then the frame's update runs the state's actions' on_update.
  EXPECT_EQ(journal(), (std::vector<std::string>{"a:enter", "a:update"}));
}

TEST_F(StateGraphRun, AnEventWithoutATransitionChangesNothing) {
  load_and_start(one_graph(kTwoStates));
  journal().clear();
  graph("G").send_event("back");   // declared, but A has no transition for it
  graph("G").send_event("nobody");  // not even declared
  engine.step();
  EXPECT_EQ(graph("G").current_state(), "A");
  EXPECT_EQ(journal(), (std::vector<std::string>{"a:update"}));  // not left, not re-entered
}

TEST_F(StateGraphRun, TransitionsLeaveTheStateThenEnterTheTarget) {
  load_and_start(one_graph(kTwoStates));
  journal().clear();
  graph("G").send_event("go");
  EXPECT_EQ(graph("G").current_state(), "B");
  // The exit comes before the enter, so an action can put things back before the next state's
  // actions begin. There is no update in between because no frame has run.
  EXPECT_EQ(journal(), (std::vector<std::string>{"a:exit", "b:enter"}));
}

// "reset" is declared twice: globally to A, and in B to B. The lookup tries the current state's
// own transitions before the global ones, so in B the result is B; the other order would give A.
TEST_F(StateGraphRun, AGlobalTransitionWorksFromEveryStateButAStatesOwnComesFirst) {
  load_and_start(one_graph(kTwoStates));
  graph("G").send_event("reset");  // A has no own "reset": the global one
  EXPECT_EQ(graph("G").current_state(), "A");
  graph("G").send_event("go");
  graph("G").send_event("reset");  // B's own "reset" goes to B itself
  EXPECT_EQ(graph("G").current_state(), "B");
}

TEST_F(StateGraphRun, AnEmptyEventParameterFiresNothing) {
  // TestBool fires its empty `isFalse` (nothing happens) and finishes: "FINISHED" moves on.
  LogCapture log;
  load_and_start(one_graph(R"({
    "events": ["yes"],
    "states": [
      {"name": "A", "actions": [{"type": "TestBool", "value": false, "isTrue": "yes", "isFalse": ""}],
       "transitions": {"yes": "Yes", "FINISHED": "Done"}},
      {"name": "Yes"}, {"name": "Done"}
    ]})"));
  EXPECT_EQ(graph("G").current_state(), "Done");
  // A blank event parameter is a normal way to say that nothing should happen, so it must not be
  // reported as an unknown event.
  EXPECT_FALSE(log.contains("event ''"));
}

TEST_F(StateGraphRun, FinishedArrivesOnlyWhenEveryActionOfTheStateHasFinished) {
  load_and_start(one_graph(R"({
    "states": [
      {"name": "A", "actions": [
         {"type": "ProbeAction", "tag": "quick", "finishOnEnter": true},
         {"type": "Wait", "time": 1}],
       "transitions": {"FINISHED": "B"}},
      {"name": "B"}
    ]})"));
  // The frame that started the wait was already run by load_and_start. The quick action finished
  // in that frame, yet A must hold until the wait is over as well.
  engine.run(29);  // the 1-second wait ends 30 frames after it started
  EXPECT_EQ(graph("G").current_state(), "A");
  engine.run(2);
  EXPECT_EQ(graph("G").current_state(), "B");
}

// With no actions there is nothing left to wait for, so "FINISHED" fires on entry and B is reached
// within the first frame.
TEST_F(StateGraphRun, AStateWithoutActionsFinishesAtOnce) {
  load_and_start(one_graph(R"({
    "states": [{"name": "A", "transitions": {"FINISHED": "B"}}, {"name": "B"}]})"));
  EXPECT_EQ(graph("G").current_state(), "B");
}

// The action fires "yes" and finishes in the same on_enter. If A's "FINISHED" were delivered after
// the change of state, it would be taken for one of the state Yes, which has a transition for it,
// and the graph would wrongly end in Done.
TEST_F(StateGraphRun, AnEventFiredBeforeFinishingIsNotOvertakenByFinished) {
  load_and_start(one_graph(R"({
    "events": ["yes"],
    "states": [
      {"name": "A", "actions": [{"type": "ProbeAction", "tag": "a", "onEnter": "yes", "finishOnEnter": true}],
       "transitions": {"yes": "Yes", "FINISHED": "Done"}},
      {"name": "Yes", "actions": [{"type": "ProbeAction", "tag": "y"}], "transitions": {"FINISHED": "Done"}},
      {"name": "Done"}
    ]})"));
  // "FINISHED" of A is dropped with A; Yes's own action never finishes.
  EXPECT_EQ(graph("G").current_state(), "Yes");
}

TEST_F(StateGraphRun, AnEventFiredOnEnterSkipsTheActionsAfterIt) {
  load_and_start(one_graph(R"({
    "events": ["out"],
    "states": [
      {"name": "A", "actions": [
         {"type": "ProbeAction", "tag": "first", "onEnter": "out"},
         {"type": "ProbeAction", "tag": "second"}],
       "transitions": {"out": "B"}},
      {"name": "B", "actions": [{"type": "ProbeAction", "tag": "b"}]}
    ]})"));
  // "first" was entered and therefore gets its exit. "second" was never entered, so it gets
  // neither call. B is reached early enough in the frame to receive that frame's update.
  EXPECT_EQ(journal(), (std::vector<std::string>{"first:enter", "first:exit", "b:enter", "b:update"}));
}

TEST_F(StateGraphRun, AnEventFiredByAnActionWhoseStateWasLeftIsDropped) {
  load_and_start(one_graph(kTwoStates));
  // Keeps hold of A's action so that it can be made to act after A has been left, as a late
  // callback would.
  auto& a = *graph("G").state(*graph("G").find_state("A")).actions().front();
  graph("G").send_event("go");
  // If the graph were not in B, the calls below would test nothing, so the test stops here.
  ASSERT_EQ(graph("G").current_state(), "B");
  static_cast<ProbeAction&>(a).fire(EventParam("back"));  // B would take "back" to A
  a.finish();
  EXPECT_EQ(graph("G").current_state(), "B");
}

// B listens to "done" too, so a wait that outlived A would carry the graph to Late. The routine is
// gone as soon as send_event returns, and the 60 frames are twice the length of the wait.
TEST_F(StateGraphRun, RoutinesOfAnActionStopWhenItsStateIsLeft) {
  load_and_start(one_graph(R"({
    "events": ["done", "leave"],
    "states": [
      {"name": "A", "actions": [{"type": "Wait", "time": 1, "finishEvent": "done"}],
       "transitions": {"done": "Late", "leave": "B"}},
      {"name": "B", "transitions": {"done": "Late"}},
      {"name": "Late"}
    ]})"));
  EXPECT_EQ(engine.running_routines(), 1u);
  graph("G").send_event("leave");
  EXPECT_EQ(engine.running_routines(), 0u);
  engine.run(60);
  EXPECT_EQ(graph("G").current_state(), "B");
}

TEST_F(StateGraphRun, DestroyingTheGraphOrItsObjectWhileAnActionWaitsEndsCleanly) {
  // Runs once with only the graph component destroyed and once with the object that carries it,
  // since the waiting routine must end either way.
  for (const bool whole_object : {false, true}) {
    const int s = load(one_graph(R"({"states": [{"name": "A", "actions": [{"type": "Wait", "time": 5}]}]})"));
    engine.step();
    GameObject& g = *engine.roots(s).front();
    ASSERT_EQ(engine.running_routines(), 1u);
    if (whole_object)
      engine.destroy(g);
    else
      engine.destroy(*first_graph(g));
    // The wait lasts 5 seconds, which is 150 frames, so 200 frames go well past the moment at
    // which it would have resumed.
    engine.run(200);  // the routine never resumes into a destroyed action
    EXPECT_EQ(engine.running_routines(), 0u);
  }
}

// An action whose operation returns a routine: called by name, the routine is the action's.
struct Ticker : Action {
  int ticks = 0;
  // Never ends on its own, so a tick count that stands still can only mean that the routine was
  // stopped from outside.
  Routine tick() {
    for (;;) {
      ++ticks;
      // Gives control back until the next frame. Without it the loop would never return to the
      // engine.
      co_await next_frame();
    }
  }
};

TEST_F(StateGraphRun, ARoutineReturnedByAnActionOperationBelongsToTheAction) {
  // The type and its operation must be registered before the load, because the scene refers to
  // "Ticker" by name.
  ActionRegistry::instance().add<Ticker>("Ticker").op("tick", &Ticker::tick);
  load_and_start(one_graph(R"({"events": ["go"], "states": [
      {"name": "A", "actions": [{"type": "Ticker"}], "transitions": {"go": "B"}}, {"name": "B"}]})"));
  auto& ticker = static_cast<Ticker&>(*graph("G").state(0).actions().front());
  // Goes through the registered class and not through ticker.tick(), which would merely hand the
  // Routine to the test. The call by name is what starts it and ties it to the action.
  ActionRegistry::instance().class_of(ticker)->info->call(ticker, "tick", {});
  engine.run(3);
  const int ticked = ticker.ticks;
  // More than one tick shows that the engine resumes the routine, and that it did not just run up
  // to its first wait.
  EXPECT_GT(ticked, 1);
  graph("G").send_event("go");
  engine.run(3);
  EXPECT_EQ(ticker.ticks, ticked);  // stopped with its state
}

TEST_F(StateGraphRun, DeactivatingTheObjectStopsTheGraphAndReactivatingStartsItAgain) {
  load_and_start(one_graph(R"({
    "events": ["go"],
    "variables": {"n": {"kind": "int", "value": 5}},
    "states": [
      {"name": "A", "actions": [{"type": "ProbeAction", "tag": "a"}], "transitions": {"go": "B"}},
      {"name": "B", "actions": [{"type": "Wait", "time": 10}]}
    ]})"));
  StateGraph& sg = graph("G");
  GameObject& g = object("G");
  // Moves to B before the object is switched off. Ending in A later then proves a fresh start from
  // the start state and not a return to where the graph was, and B's wait supplies a routine that
  // has to be stopped.
  sg.send_event("go");
  sg.variables().find("n")->set(7);
  g.set_active(false);
  EXPECT_FALSE(sg.running());
  EXPECT_EQ(engine.running_routines(), 0u);
  sg.send_event("go");  // ignored while inactive
  journal().clear();
  g.set_active(true);
  EXPECT_EQ(sg.current_state(), "A");
  // Reactivation enters A inside set_active, without waiting for a frame, so there is an enter but
  // no update yet.
  EXPECT_EQ(journal(), (std::vector<std::string>{"a:enter"}));
  EXPECT_EQ(sg.variables().find("n")->as_int(), 7);  // variables keep their values
}

// An action that hides its graph's object as its state is left.
struct HideOnExit : Action {
  int exits = 0;
  // Runs in the middle of a transition. Deactivating the object stops the graph, and a stop leaves
  // the current state too, so this hook could be called again from within itself. exits is raised
  // before set_active so that such a nested call would be counted.
  void on_exit() override {
    ++exits;
    owner().set_active(false);
  }
};

// HideOnExit stands before the probe, so the graph is already being stopped when the probe's turn
// comes. The probe must still be exited, and exactly once.
TEST_F(StateGraphRun, AnActionThatDisablesItsGraphOnExitIsExitedOnce) {
  ActionRegistry::instance().add<HideOnExit>("HideOnExit");
  load_and_start(one_graph(R"({"events": ["go"], "states": [
      {"name": "A", "actions": [{"type": "HideOnExit"}, {"type": "ProbeAction", "tag": "a"}],
       "transitions": {"go": "B"}},
      {"name": "B", "actions": [{"type": "ProbeAction", "tag": "b"}]}]})"));
  StateGraph& sg = graph("G");
  auto& hide = static_cast<HideOnExit&>(*sg.state(0).actions().front());
  journal().clear();
  sg.send_event("go");
  EXPECT_EQ(hide.exits, 1);
  EXPECT_EQ(journal(), (std::vector<std::string>{"a:exit"}));  // B is not entered: the graph stopped
  EXPECT_FALSE(sg.running());
}

// An event needs a current state to find its transition, so send_event enters A before it looks up
// "go". No frame has run by then, which is why the journal has no update.
TEST_F(StateGraphRun, AnEventBeforeTheFirstFrameStartsTheGraphFirst) {
  load(one_graph(kTwoStates));
  graph("G").send_event("go");
  EXPECT_EQ(journal(), (std::vector<std::string>{"a:enter", "a:exit", "b:enter"}));
  engine.step();  // start() finds the graph running and leaves it be
  EXPECT_EQ(graph("G").current_state(), "B");
}

// Neither state has actions, so each finishes on entry and A and B would hand over to each other
// forever within one frame. The graph limits how many transitions may happen without a frame in
// between, and reports an error when it gives up.
TEST_F(StateGraphRun, ALoopOfStatesThatFinishAtOnceIsStoppedWithAnError) {
  LogCapture log;
  load_and_start(one_graph(R"({
    "states": [{"name": "A", "transitions": {"FINISHED": "B"}}, {"name": "B", "transitions": {"FINISHED": "A"}}]})"));
  EXPECT_TRUE(log.contains(LogLevel::Error, "transitions without a frame in between"));
  engine.step();  // the engine goes on
}

TEST_F(StateGraphRun, TheStateAnEventReachesSeesTheValueWrittenBeforeIt) {
  // Probe.publish writes "pp" and then sends "t": the next state compares "pp" on entering.
  load_and_start(one_graph(R"({
    "events": ["t", "same", "differs"],
    "variables": {"ok": "bool"},
    "states": [
      {"name": "Idle", "transitions": {"t": "Check"}},
      {"name": "Check", "actions": [{"type": "CompareStrings", "first": {"board": "pp"}, "second": "/out/a.mp4",
                                     "storeResult": {"var": "ok"}, "equal": "same", "notEqual": "differs"}],
       "transitions": {"same": "Same", "differs": "Differs"}},
      {"name": "Same"}, {"name": "Differs"}
    ]})", R"({"pp": {"kind": "string", "value": ""}})"));
  // "pp" starts empty, so a comparison made before the write would end in Differs. No step
  // follows: the write, the event and the comparison all happen inside this call.
  object("G").get_component<Probe>()->publish("/out/a.mp4");
  EXPECT_EQ(graph("G").current_state(), "Same");
  EXPECT_TRUE(graph("G").variables().find("ok")->as_bool());
}

// Both graphs sit on the same object and have the same states, so only the graph's name tells
// which one was picked. Their order in the component list decides.
TEST_F(StateGraphRun, TheFirstGraphOnAnObjectGetsItsEvents) {
  load_and_start(R"({"objects": [{"name": "G", "components": [
      {"type": "StateGraph", "graph": {"name": "one", "states": [{"name": "A"}]}},
      {"type": "StateGraph", "graph": {"name": "two", "states": [{"name": "A"}]}}]}]})");
  EXPECT_EQ(first_graph(object("G"))->graph_name, "one");
}

using GraphVariables = GraphFixture;

TEST_F(GraphVariables, AGraphLooksAtItsOwnVariablesThenTheBoardThenHandsOutAFreshOne) {
  load_and_start(one_graph(R"({"variables": {"shared": {"kind": "string", "value": "graph"}},
                               "states": [{"name": "A"}]})",
                           R"({"shared": {"kind": "string", "value": "board"},
                               "onlyBoard": {"kind": "string", "value": "board"}})"));
  StateGraph& g = graph("G");
  // "shared" exists in both places with different values, and the graph's own variable hides the
  // one on the board.
  EXPECT_EQ(g.get_string("shared")->as_string(), "graph");
  EXPECT_EQ(g.get_string("onlyBoard")->as_string(), "board");
  g.get_string("onlyBoard")->set(std::string("changed"));
  EXPECT_EQ(board().get_string("onlyBoard")->as_string(), "changed");  // the same variable

  LogCapture log;
  // An unknown name gives a usable variable and not a null pointer, so callers can read and write
  // it without a check. It belongs to no graph or board, which attached() reveals.
  VariablePtr fresh = g.get_bool("nowhere");
  EXPECT_TRUE(log.contains(LogLevel::Warning, "\"nowhere\""));
  EXPECT_FALSE(fresh->attached());
  fresh->set(true);
  // Each lookup of an unknown name makes a new variable, so the true written above is not seen
  // here.
  EXPECT_FALSE(g.get_bool("nowhere")->as_bool());  // the write reached nobody
}

TEST_F(GraphVariables, AnArrayVariableCanBeResizedAndSetByElement) {
  load_and_start(one_graph(R"({"variables": {"fontList": {"kind": "array", "of": "object"}},
                               "states": [{"name": "A"}]})"));
  // The element kind is passed along with the name, as "array" alone does not say what the list
  // holds.
  VariablePtr list = graph("G").get_array("fontList", VariableKind::EngineObject);
  ASSERT_TRUE(list->attached());
  list->resize(3);
  EXPECT_EQ(list->size(), 3u);
  // A string is not an engine object, so the element kind refuses it. The next write fails for its
  // index: after resize(3) the valid ones are 0 to 2, and setting an element does not grow the
  // array.
  EXPECT_THROW(list->set_at(0, Value(std::string("not a font"))), ValueError);
  EXPECT_THROW(list->set_at(3, Value()), ValueError);
  // Looking the variable up again shows the new size, so the pointer from get_array is the graph's
  // variable and not a copy of it.
  EXPECT_EQ(graph("G").variables().find("fontList")->size(), 3u);
}

}  // namespace
}  // namespace gr::testing
