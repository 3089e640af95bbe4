/*
 * Feeds scene texts to the loader and checks which graphs it refuses, with what message, and how
 * accepted ones bind their variables, targets and board entries. The refusal tests compare the
 * returned error text. The others load through the fixture and then read graph variables, the
 * board or the notes a Probe has collected. Loading alone does not start a graph, so tests that
 * need actions to run use load_and_start. The engine and its board last for a whole test, so a
 * second load meets the board values left by the first.
 */
#include "GraphTestSupport.h"

namespace gr::testing {
namespace {

using GraphFiles = GraphFixture;

// One faulty graph and the error it must give. The pointer is relative to the graph object, since
// the test puts the path of the component in front of it.
struct Refusal {
  const char* what;
  std::string graph;     // the graph object of the component entry
  const char* pointer;   // where the message points
  const char* fragment;  // what it says
};

TEST_F(GraphFiles, ABadGraphIsRefusedNamingThePlaceAndTheProblem) {
  // one_graph places the Probe at components/0 and the StateGraph at components/1 of its single
  // object. Changing that order there would break the expected place of every case here. For the
  // unknown start state the full text begins "test.json: /objects/0/components/1/graph/start: ".
  const std::string base = "/objects/0/components/1/graph";
  // Indexes in the pointers count from 0, so the second state of the duplicate case is /states/1.
  // Some complaints concern the action as a whole and point at the action, not at a parameter: a
  // missing "variable", an unknown operation, a wrong argument count or a bad log level.
  const std::vector<Refusal> cases = {
      {"unknown target state", R"({"events": ["go"], "states": [{"name": "A", "transitions": {"go": "Nowhere"}}]})",
       "/states/0/transitions/go", "unknown state 'Nowhere' (states: A)"},
      {"undeclared event in a transition", R"({"states": [{"name": "A", "transitions": {"go": "A"}}]})",
       "/states/0/transitions/go", "unknown event 'go'"},
      {"undeclared event in a global transition", R"({"states": [{"name": "A"}], "globalTransitions": {"x": "A"}})",
       "/globalTransitions/x", "unknown event 'x'"},
      {"undeclared event parameter",
       R"({"states": [{"name": "A", "actions": [{"type": "TestBool", "isTrue": "yes"}]}]})",
       "/states/0/actions/0/isTrue", "unknown event 'yes'"},
      {"unknown start state", R"({"start": "B", "states": [{"name": "A"}]})", "/start", "unknown state 'B'"},
      {"unknown action", R"({"states": [{"name": "A", "actions": [{"type": "Nope"}]}]})",
       "/states/0/actions/0/type", "unknown action 'Nope'"},
      {"unknown parameter", R"({"states": [{"name": "A", "actions": [{"type": "Wait", "tme": 1}]}]})",
       "/states/0/actions/0/tme", "Wait has no parameter 'tme' (it has: time, realTime, finishEvent)"},
      {"unknown variable kind", R"({"variables": {"x": {"kind": "double"}}, "states": [{"name": "A"}]})",
       "/variables/x/kind", "unknown variable kind 'double'"},
      {"array of arrays", R"({"variables": {"x": {"kind": "array", "of": "array"}}, "states": [{"name": "A"}]})",
       "/variables/x/of", "an array cannot hold arrays"},
      {"initial value of the wrong kind", R"({"variables": {"x": {"kind": "int", "value": "3"}}, "states": [{"name": "A"}]})",
       "/variables/x/value", "expected an integer"},
      {"variable nobody declares",
       R"({"states": [{"name": "A", "actions": [{"type": "WriteLog", "text": {"var": "msg"}}]}]})",
       "/states/0/actions/0/text/var", "no variable \"msg\" in this graph or on the board"},
      {"variable of the wrong kind",
       R"({"variables": {"n": "int"}, "states": [{"name": "A", "actions": [{"type": "WriteLog", "text": {"var": "n"}}]}]})",
       "/states/0/actions/0/text", "the int variable \"n\" cannot be bound to a string parameter"},
      {"constant for an output",
       R"({"states": [{"name": "A", "actions": [{"type": "CompareStrings", "storeResult": true}]}]})",
       "/states/0/actions/0/storeResult", "'storeResult' is an output"},
      {"constant of the wrong kind", R"({"states": [{"name": "A", "actions": [{"type": "Wait", "time": "soon"}]}]})",
       "/states/0/actions/0/time", "expected a number"},
      {"duplicate state", R"({"states": [{"name": "A"}, {"name": "A"}]})", "/states/1/name", "a second state named 'A'"},
      {"no states", R"({"states": []})", "/states", "at least one state"},
      {"SetVariable that cannot hold its value",
       R"({"variables": {"b": "bool"}, "states": [{"name": "A", "actions": [{"type": "SetVariable", "variable": {"var": "b"}, "value": 3}]}]})",
       "/states/0/actions/0/value", "expected true or false"},
      {"SetVariable without a variable", R"({"states": [{"name": "A", "actions": [{"type": "SetVariable", "value": 3}]}]})",
       "/states/0/actions/0", "bind \"variable\""},
      {"CallOperation of an unknown operation",
       R"({"states": [{"name": "A", "actions": [{"type": "CallOperation", "component": "Probe", "operation": "nope"}]}]})",
       "/states/0/actions/0", "Probe has no operation 'nope'"},
      {"CallOperation with too few arguments",
       R"({"states": [{"name": "A", "actions": [{"type": "CallOperation", "component": "Probe", "operation": "add", "arguments": [1]}]}]})",
       "/states/0/actions/0", "Probe.add takes 2 argument(s), \"arguments\" has 1"},
      {"CallOperation argument of the wrong kind",
       R"({"states": [{"name": "A", "actions": [{"type": "CallOperation", "component": "Probe", "operation": "add", "arguments": [1, "two"]}]}]})",
       "/states/0/actions/0/arguments/1", "expected an integer"},
      {"bad log level", R"({"states": [{"name": "A", "actions": [{"type": "WriteLog", "level": "loud"}]}]})",
       "/states/0/actions/0", "unknown log level 'loud'"},
  };
  // The checks are EXPECTs, so one failing case does not hide the cases after it; c.what tells
  // them apart in the output.
  for (const auto& c : cases) {
    const std::string message = refusal(one_graph(c.graph));
    EXPECT_FALSE(message.empty()) << c.what << ": loaded";
    // The closing ": " pins the end of the path. A case expecting /states/0/actions/0 fails if the
    // message names /states/0/actions/0/value instead.
    EXPECT_NE(message.find("test.json: " + base + c.pointer + ": "), std::string::npos) << c.what << ": " << message;
    EXPECT_NE(message.find(c.fragment), std::string::npos) << c.what << ": " << message;
  }
}

// A declared value only applies when the board does not have the variable yet. The second load
// declares "started" false again, but must find and keep the true written in between.
TEST_F(GraphFiles, TheBoardKeepsItsValuesWhenALaterSceneDeclaresThemAgain) {
  // The splash scene declares "started" false; on its second visit in one run it must see true.
  const std::string scene = one_graph(R"({"states": [{"name": "A"}]})",
                                      R"({"started": {"kind": "bool", "value": false},
                                          "pp": "string", "square": "bool", "screen": "float"})");
  load(scene);
  EXPECT_FALSE(board().get_bool("started")->as_bool());
  // Changing the value between the loads is what tells "kept" from "set again": without it both
  // would read false.
  board().get_bool("started")->set(true);
  load(scene);
  EXPECT_TRUE(board().get_bool("started")->as_bool());
  EXPECT_TRUE(board().get_float("screen")->attached());
}

TEST_F(GraphFiles, TheBoardRefusesAKindChangeAndAnObjectReference) {
  // This load must succeed first: it defines "square" as a bool on the board, which the next scene
  // then contradicts by declaring an int.
  load(one_graph(R"({"states": [{"name": "A"}]})", R"({"square": "bool"})"));
  const std::string kind_change = refusal(one_graph(R"({"states": [{"name": "A"}]})", R"({"square": "int"})"));
  EXPECT_NE(kind_change.find("/board/square: \"square\" is already defined as a bool variable"), std::string::npos)
      << kind_change;
  // Only the refusal itself is checked here, not its wording. The same declaration is accepted
  // among a graph's own variables, as the "other" variable in
  // AnOwnerOrObjectParameterDefaultsToTheGraphsObject shows.
  EXPECT_NE(refusal(one_graph(R"({"states": [{"name": "A"}]})", R"({"who": {"kind": "gameObject", "value": {"ref": "G"}}})")),
            "");
}

TEST_F(GraphFiles, ParametersBindToGraphOrBoardVariablesOrHoldConstants) {
  // "who" exists both in the graph and on the board with different values, so the two greetings
  // show which one was read: {"var"} takes the graph's and {"board"} the board's. Outputs are
  // bound the same two ways. The third call names no component and still finds "swap" on the
  // Probe.
  load_and_start(one_graph(R"({
    "variables": {"who": {"kind": "string", "value": "graph"}, "out": "string", "pos": "vector2"},
    "states": [{"name": "A", "actions": [
      {"type": "CallOperation", "component": "Probe", "operation": "greet", "arguments": [{"var": "who"}],
       "storeResult": {"var": "out"}},
      {"type": "CallOperation", "component": "Probe", "operation": "greet", "arguments": [{"board": "who"}],
       "storeResult": {"board": "boardOut"}},
      {"type": "CallOperation", "operation": "swap", "arguments": [[1, 2]], "storeResult": {"var": "pos"}}
    ]}]})",
                           R"({"who": {"kind": "string", "value": "board"}, "boardOut": "string"})"));
  EXPECT_EQ(graph("G").variables().find("out")->as_string(), "hello graph");
  EXPECT_EQ(board().get_string("boardOut")->as_string(), "hello board");
  // Probe::swap exchanges x and y, so (1, 2) comes back as (2, 1); an unchanged result would mean
  // the operation was not called.
  EXPECT_EQ(graph("G").variables().find("pos")->value().as_vec2(), (Vec2{2, 1}));  // [1, 2] read as a vector2
}

TEST_F(GraphFiles, AnOwnerOrObjectParameterDefaultsToTheGraphsObject) {
  // The same operation is called three times with only the target differing: left out, given as a
  // reference, and read from a gameObject variable. "Other" stands after "G" in the text, so
  // references must also resolve to objects listed later.
  load_and_start(R"({"objects": [
    {"name": "G", "components": [{"type": "Probe"}, {"type": "StateGraph", "graph": {
      "variables": {"other": {"kind": "gameObject", "value": {"ref": "Other"}}},
      "states": [{"name": "A", "actions": [
        {"type": "CallOperation", "operation": "note", "arguments": ["mine"]},
        {"type": "CallOperation", "target": {"ref": "Other"}, "operation": "note", "arguments": ["by ref"]},
        {"type": "CallOperation", "target": {"var": "other"}, "operation": "note", "arguments": ["by var"]}
      ]}]}}]},
    {"name": "Other", "components": [{"type": "Probe"}]}]})");
  EXPECT_EQ(object("G").get_component<Probe>()->notes, (std::vector<std::string>{"mine"}));
  // Comparing the whole list also checks that the actions ran in their listed order and that
  // "mine" did not land here.
  EXPECT_EQ(object("Other").get_component<Probe>()->notes, (std::vector<std::string>{"by ref", "by var"}));
}

}  // namespace
}  // namespace gr::testing
