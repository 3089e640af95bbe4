/*
 * Runs small state graphs written as JSON and checks what the general actions do to variables,
 * states, other objects and the log. A typical test wraps its graph with one_graph, starts it with
 * load_and_start and then inspects the object "G". The table tests load a scene for each case,
 * step the engine so the graph runs, and destroy the object before the next case. Where an action
 * may finish or hold its state, a FINISHED transition leads to a state of its own, so the current
 * state tells which happened. Tests about time move the engine on with step or run between their
 * checks.
 */
#include "GraphTestSupport.h"

namespace gr::testing {
namespace {

using StandardActions = GraphFixture;

// One argument comes from a variable and one is a constant, 2 + 40 = 42. Reaching "Done" shows
// that a successful call also finishes its action.
TEST_F(StandardActions, CallOperationPassesVariablesAndStoresTheResult) {
  load_and_start(one_graph(R"({
    "variables": {"a": {"kind": "int", "value": 2}, "sum": "int"},
    "states": [{"name": "A", "actions": [
      {"type": "CallOperation", "component": "Probe", "operation": "add", "arguments": [{"var": "a"}, 40],
       "storeResult": {"var": "sum"}}],
      "transitions": {"FINISHED": "Done"}}, {"name": "Done"}]})"));
  EXPECT_EQ(graph("G").variables().find("sum")->as_int(), 42);
  EXPECT_EQ(graph("G").current_state(), "Done");
}

// The transition from A back to A enters the state again and so runs its action a second time. The
// action names no component, yet the operation is found on the object's Probe.
TEST_F(StandardActions, CallOperationReadsItsArgumentsAtTheMomentOfTheCall) {
  load_and_start(one_graph(R"({
    "events": ["again"],
    "variables": {"text": {"kind": "string", "value": "first"}},
    "states": [{"name": "A", "actions": [
      {"type": "CallOperation", "operation": "note", "arguments": [{"var": "text"}]}],
      "transitions": {"again": "A"}}]})"));
  // Changed between the two calls. Had the argument been fixed at load or at the first call, both
  // notes would read "first".
  graph("G").variables().find("text")->set(std::string("second"));
  graph("G").send_event("again");
  EXPECT_EQ(object("G").get_component<Probe>()->notes, (std::vector<std::string>{"first", "second"}));
}

// Both ways out are wired: if the failed action also counted as finished, the graph could end in
// "Done" instead of "Failed".
TEST_F(StandardActions, AFailedCallIsLoggedFiresFailedAndDoesNotFinish) {
  LogCapture log;
  load_and_start(one_graph(R"({
    "events": ["failed"],
    "states": [
      {"name": "A", "actions": [{"type": "CallOperation", "component": "Probe", "operation": "fail", "failed": "failed"}],
       "transitions": {"failed": "Failed", "FINISHED": "Done"}},
      {"name": "Failed"}, {"name": "Done"}]})"));
  EXPECT_EQ(graph("G").current_state(), "Failed");
  EXPECT_TRUE(log.contains(LogLevel::Error, "probe failed on purpose"));
}

// With no "failed" event named, nothing leads out of A except FINISHED, which must not fire after
// a call that went wrong.
TEST_F(StandardActions, AFailedCallWithoutAFailedEventStaysInItsState) {
  load_and_start(R"({"objects": [{"name": "G", "components": [{"type": "StateGraph", "graph": {
    "states": [{"name": "A", "actions": [{"type": "CallOperation", "component": "Probe", "operation": "note",
                                          "arguments": ["x"]}], "transitions": {"FINISHED": "Done"}},
               {"name": "Done"}]}}]}]})");  // G has no Probe
  EXPECT_EQ(graph("G").current_state(), "A");
}

TEST_F(StandardActions, SetVariableSetsEachKindFromAConstant) {
  struct Case {
    const char* kind;
    const char* json;
    Value expected;
  };
  // Kinds and values are pieces of JSON, so a plain kind carries its own quotes and the array kind
  // is an object. The float case gives the integer 2 and expects 2.0f, which shows that the
  // constant is converted to the variable's kind.
  const std::vector<Case> cases = {
      {R"("bool")", "true", true},
      {R"("int")", "7", 7},
      {R"("float")", "2", 2.0f},
      {R"("string")", R"("text")", std::string("text")},
      {R"("vector2")", "[1, 2]", Vec2{1, 2}},
      {R"("vector3")", "[1, 2, 3]", Vec3{1, 2, 3}},
      {R"("color")", R"("#ff0000")", Color{1, 0, 0, 1}},
      {R"({"kind": "array", "of": "string"})", R"(["a", "b"])", Value::Array{Value("a"), Value("b")}},
      {R"("variant")", "5", 5},
      {R"("gameObject")", R"({"ref": "G"})", Value()},  // checked below: the object's id
  };
  for (const auto& c : cases) {
    const std::string scene = one_graph(std::string(R"({"variables": {"v": )") + c.kind +
                                        R"(}, "states": [{"name": "A", "actions": [
      {"type": "SetVariable", "variable": {"var": "v"}, "value": )" + c.json + "}]}]}");
    const int s = load(scene);
    // The graph has to run its first state before the variable is read, and that happens in this
    // step.
    engine.step();
    GameObject* g = engine.roots(s).front();
    const Value got = first_graph(*g)->variables().find("v")->value();
    // The object's id exists only once the scene is loaded, so the table cannot hold it and the
    // comparison is made with the loaded object itself.
    if (std::string(c.kind) == R"("gameObject")")
      EXPECT_EQ(got.as_object(), g->ref()) << c.kind;
    else
      EXPECT_EQ(got, c.expected) << c.kind;
    // Each case loads another object named "G". Destroying this one and stepping the engine keeps
    // the cases from piling up beside each other.
    engine.destroy(*g);
    engine.step();
  }
}

// Covers two ways to copy an int into a float, 3 becoming 3.0, and a copy from the board into a
// variant, which takes the string as it is. The second argument of one_graph supplies the board's
// variables.
TEST_F(StandardActions, SetVariableAndCopyVariableCopyFromAnotherVariable) {
  load_and_start(one_graph(R"({
    "variables": {"n": {"kind": "int", "value": 3}, "f": "float", "g": "float", "any": "variant"},
    "states": [{"name": "A", "actions": [
      {"type": "SetVariable", "variable": {"var": "f"}, "value": {"var": "n"}},
      {"type": "CopyVariable", "from": {"var": "n"}, "to": {"var": "g"}},
      {"type": "CopyVariable", "from": {"board": "pp"}, "to": {"var": "any"}}]}]})",
                           R"({"pp": {"kind": "string", "value": "/a.gif"}})"));
  EXPECT_EQ(graph("G").variables().find("f")->as_float(), 3.0f);
  EXPECT_EQ(graph("G").variables().find("g")->as_float(), 3.0f);
  EXPECT_EQ(graph("G").variables().find("any")->value(), Value(std::string("/a.gif")));
  // A string cannot be copied into a bool, and the loader says so before anything runs. Only the
  // presence of a message is checked, not its wording.
  EXPECT_NE(refusal(one_graph(R"({"variables": {"s": "string", "b": "bool"}, "states": [{"name": "A", "actions": [
      {"type": "CopyVariable", "from": {"var": "s"}, "to": {"var": "b"}}]}]})")),
            "");
}

TEST_F(StandardActions, TestBoolAndCompareStringsFireTheirEvents) {
  struct Case {
    const char* action;
    const char* reached;
  };
  // "flag" and "name" are declared without values, so the cases that use them rely on a fresh bool
  // being false and a fresh string being empty.
  const std::vector<Case> cases = {
      {R"({"type": "TestBool", "value": true, "isTrue": "yes", "isFalse": "no"})", "Yes"},
      {R"({"type": "TestBool", "value": {"var": "flag"}, "isTrue": "yes", "isFalse": "no"})", "No"},
      {R"({"type": "CompareStrings", "first": "Abc", "second": "abc", "equal": "yes", "notEqual": "no"})", "No"},
      {R"({"type": "CompareStrings", "first": "Abc", "second": "abc", "ignoreCase": true, "equal": "yes", "notEqual": "no"})",
       "Yes"},
      {R"({"type": "CompareStrings", "first": {"var": "name"}, "second": "", "equal": "yes", "notEqual": "no"})", "Yes"},
  };
  for (const auto& c : cases) {
    // The events are lower case and the states capitalised, so a reached state cannot be mistaken
    // for the event that led there.
    const int s = load(one_graph(std::string(R"({"events": ["yes", "no"], "variables": {"flag": "bool", "name": "string"},
      "states": [{"name": "A", "actions": [)") + c.action + R"(], "transitions": {"yes": "Yes", "no": "No"}},
                 {"name": "Yes"}, {"name": "No"}]})"));
    engine.step();
    GameObject* g = engine.roots(s).front();
    EXPECT_EQ(first_graph(*g)->current_state(), c.reached) << c.action;
    engine.destroy(*g);
    engine.step();
  }
}

// With "everyFrame" the action must neither finish nor fire while the flag is false; finishing
// early would take the graph through FINISHED to "Wrong".
TEST_F(StandardActions, TestBoolEveryFrameWaitsForTheFlag) {
  load_and_start(one_graph(R"({"events": ["yes"], "variables": {"canRecord": "bool"},
    "states": [{"name": "A", "actions": [{"type": "TestBool", "value": {"var": "canRecord"}, "isTrue": "yes",
                                          "everyFrame": true}], "transitions": {"yes": "Go", "FINISHED": "Wrong"}},
               {"name": "Go"}, {"name": "Wrong"}]})"));
  engine.run(3);
  EXPECT_EQ(graph("G").current_state(), "A");
  // The flag is set from outside the graph, and the action notices it when it looks again in the
  // next step.
  graph("G").get_bool("canRecord")->set(true);
  engine.step();
  EXPECT_EQ(graph("G").current_state(), "Go");
}

// The first event moves the receiver on. The second goes to an object without a graph, which costs
// a warning and nothing more.
TEST_F(StandardActions, SendEventReachesTheGraphOnAnotherObject) {
  LogCapture log;
  load_and_start(R"({"objects": [
    {"name": "Sender", "components": [{"type": "StateGraph", "graph": {"states": [{"name": "A", "actions": [
      {"type": "SendEvent", "target": {"ref": "Receiver"}, "eventName": "ping"},
      {"type": "SendEvent", "target": {"ref": "Plain"}, "eventName": "ping"}]}]}}]},
    {"name": "Receiver", "components": [{"type": "StateGraph", "graph": {"events": ["ping"],
      "states": [{"name": "Idle", "transitions": {"ping": "Pinged"}}, {"name": "Pinged"}]}}]},
    {"name": "Plain"}]})");
  EXPECT_EQ(graph("Receiver").current_state(), "Pinged");
  EXPECT_TRUE(log.contains(LogLevel::Warning, "'Plain' has no state graph"));
}

// Both objects wait one second and differ only in "realTime", so the time scale alone accounts for
// the different outcomes.
TEST_F(StandardActions, WaitCountsEngineTimeOrRealTime) {
  load_and_start(R"({"objects": [
    {"name": "Scaled", "components": [{"type": "StateGraph", "graph": {"events": ["done"], "states": [
      {"name": "A", "actions": [{"type": "Wait", "time": 1, "finishEvent": "done"}], "transitions": {"done": "Done"}},
      {"name": "Done"}]}}]},
    {"name": "Real", "components": [{"type": "StateGraph", "graph": {"events": ["done"], "states": [
      {"name": "A", "actions": [{"type": "Wait", "time": 1, "realTime": true, "finishEvent": "done"}],
       "transitions": {"done": "Done"}},
      {"name": "Done"}]}}]}]})");
  // At scale 0 engine time stands still, so forty frames leave the first wait untouched while the
  // real-time wait runs out.
  engine.set_time_scale(0);
  engine.run(40);
  EXPECT_EQ(graph("Scaled").current_state(), "A");
  EXPECT_EQ(graph("Real").current_state(), "Done");
  engine.set_time_scale(1);
  // With the scale back at 1 the held wait moves again, and 31 frames are enough to cover its one
  // second.
  engine.run(31);
  EXPECT_EQ(graph("Scaled").current_state(), "Done");
}

// The graph has already entered A when load_and_start returns. If the event were sent at once, the
// first check would find B.
TEST_F(StandardActions, NextFrameGoesOnInTheFollowingFrame) {
  load_and_start(one_graph(R"({"events": ["go"], "states": [
    {"name": "A", "actions": [{"type": "NextFrame", "sendEvent": "go"}], "transitions": {"go": "B"}}, {"name": "B"}]})"));
  EXPECT_EQ(graph("G").current_state(), "A");
  engine.step();
  EXPECT_EQ(graph("G").current_state(), "B");
}

// The second action leaves out "activate" and still shows its object, so the default is to
// activate.
TEST_F(StandardActions, SetActiveShowsAndHidesObjects) {
  load_and_start(R"({"objects": [
    {"name": "G", "components": [{"type": "StateGraph", "graph": {"states": [{"name": "A", "actions": [
      {"type": "SetActive", "target": {"ref": "Panel"}, "activate": false},
      {"type": "SetActive", "target": {"ref": "Hidden"}}]}]}}]},
    {"name": "Panel"}, {"name": "Hidden", "active": false}]})");
  EXPECT_EQ(engine.find_object("Panel"), nullptr);  // find_object sees active objects only
  EXPECT_NE(engine.find_object("Hidden"), nullptr);
}

// Without a "target" the action applies to the graph's own object. The ProbeAction behind it would
// leave an entry in the journal if it ran.
TEST_F(StandardActions, SetActiveOnItsOwnObjectStopsTheGraph) {
  load_and_start(one_graph(R"({"states": [{"name": "A", "actions": [
      {"type": "SetActive", "activate": false}, {"type": "ProbeAction", "tag": "after"}]}]})"));
  EXPECT_TRUE(journal().empty());  // the state was left before its second action
}

// Box stands at (10, 0, 0), and position() gives world places. Item keeps its world place (1, 2,
// 0). Other keeps (1, 2, 0) as its local place instead, which becomes 10 + 1 = 11 along x in the
// world. The third action comes last on purpose: Item is inside Box by then, so putting Box under
// Item would close a loop.
TEST_F(StandardActions, SetParentMovesTheTargetKeepingItsWorldPlaceOrItsLocalOne) {
  LogCapture log;
  load_and_start(R"({"objects": [
    {"name": "G", "components": [{"type": "StateGraph", "graph": {"states": [{"name": "A", "actions": [
      {"type": "SetParent", "target": {"ref": "Item"}, "parent": {"ref": "Box"}},
      {"type": "SetParent", "target": {"ref": "Other"}, "parent": {"ref": "Box"}, "keepWorldPosition": false},
      {"type": "SetParent", "target": {"ref": "Box"}, "parent": {"ref": "Item"}}]}]}}]},
    {"name": "Box", "position": [10, 0, 0]}, {"name": "Item", "position": [1, 2, 0]},
    {"name": "Other", "position": [1, 2, 0]}]})");
  GameObject& box = object("Box");
  // Stops the test here if the count is wrong, since the lines below index both children. They
  // appear in the order in which they were attached.
  ASSERT_EQ(box.children().size(), 2u);
  EXPECT_EQ(box.children()[0]->name(), "Item");
  EXPECT_EQ(box.children()[0]->transform().position(), (Vec3{1, 2, 0}));
  EXPECT_EQ(box.children()[1]->transform().position(), (Vec3{11, 2, 0}));
  EXPECT_EQ(box.parent(), nullptr) << "a box cannot go inside its own child";
  EXPECT_TRUE(log.contains(LogLevel::Error, "cannot make 'Box' a child of its own descendant"));
}

TEST_F(StandardActions, WriteLogWritesTheTextAtItsLevel) {
  // The capture has to exist before the scene starts, because the actions write their lines during
  // load_and_start. The first action gives no level and is expected at Info.
  LogCapture log;
  load_and_start(one_graph(R"({"variables": {"msg": {"kind": "string", "value": "from a variable"}},
    "states": [{"name": "A", "actions": [
      {"type": "WriteLog", "text": "plain line"},
      {"type": "WriteLog", "text": {"var": "msg"}, "level": "warning"}]}]})"));
  EXPECT_TRUE(log.contains(LogLevel::Info, "plain line"));
  EXPECT_TRUE(log.contains(LogLevel::Warning, "from a variable"));
}

}  // namespace
}  // namespace gr::testing
