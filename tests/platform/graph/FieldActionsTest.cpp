// Reading and writing registered component fields from a graph.
#include "GraphTestSupport.h"

namespace gr::testing {
namespace {

using FieldActions = GraphFixture;

// SetField names its target while GetField leaves it out and falls back to the graph's own object,
// so both reach the Probe on "G". They run in listed order within the one frame run_action steps,
// so GetField already sees the new label.
TEST_F(FieldActions, SetFieldWritesAFieldAndGetFieldCopiesItIntoAVariable) {
  StateGraph& g = run_action(R"({"type": "SetField", "target": {"ref": "G"}, "component": "Probe", "field": "label",
                                     "value": "set by the graph"},
                                    {"type": "GetField", "component": "Probe", "field": "label", "storeResult": {"var": "got"}})",
                                 R"({"got": "string"})");
  EXPECT_EQ(object("G").get_component<Probe>()->label, "set by the graph");
  EXPECT_EQ(g.variables().find("got")->as_string(), "set by the graph");
}

// "notes" is a list of strings and takes a JSON array. "enabled" is missing from the fields
// register_test_types adds for Probe, yet a graph can set it by name too.
TEST_F(FieldActions, AConstantIsReadAsTheFieldsKind) {
  run_action(R"({"type": "SetField", "component": "Probe", "field": "notes", "value": ["a", "b"]},
                {"type": "SetField", "component": "Probe", "field": "enabled", "value": false})");
  EXPECT_EQ(object("G").get_component<Probe>()->notes, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(object("G").get_component<Probe>()->enabled());
}

TEST_F(FieldActions, TheLoaderRefusesAnUnknownTypeOrFieldNamingWhatThereIs) {
  // Each fragment is matched as a substring. The second stops at "(it has: ", so new Probe fields
  // don't break it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"type": "GetField", "component": "Nope", "field": "x", "storeResult": {"var": "got"}})",
       "unknown component type 'Nope'"},
      {R"({"type": "GetField", "component": "Probe", "field": "nope", "storeResult": {"var": "got"}})",
       "Probe has no field 'nope' (it has: "},
      {R"({"type": "SetField", "field": "label", "value": 1})", "name the component type"},
      {R"({"type": "GetField", "component": "Probe", "field": "label"})", "bind \"storeResult\""},
  };
  for (const auto& [action, message] : cases) {
    const std::string refused = refusal(action_scene(action, R"({"got": "string"})"));
    // An empty refusal means the scene loaded; no fragment is found in it, and the failure then
    // prints "was taken".
    EXPECT_NE(refused.find(message), std::string::npos) << action << ": " << (refused.empty() ? "was taken" : refused);
  }
}

TEST_F(FieldActions, AMissingComponentOrAValueOfTheWrongKindIsLoggedAndStoresNothing) {
  // The capture has to exist before run_action, which loads the scene and steps the frame that
  // logs.
  LogCapture log;
  StateGraph& g = run_action(R"({"type": "GetField", "target": {"ref": "Other"}, "component": "Probe", "field": "label",
                                 "storeResult": {"var": "got"}},
                                {"type": "SetField", "component": "Probe", "field": "label", "value": {"var": "count"}},
                                {"type": "GetField", "component": "Probe", "field": "notes", "storeResult": {"var": "got"}})",
                             R"({"got": {"kind": "string", "value": "old"}, "count": {"kind": "int", "value": 3}})",
                             R"({"name": "Other"})");
  EXPECT_TRUE(log.contains(LogLevel::Warning, "'Other' has no Probe component"));
  EXPECT_TRUE(log.contains(LogLevel::Error, "Probe.label (string)"));
  EXPECT_TRUE(log.contains(LogLevel::Error, "Probe.notes not stored"));
  // "old" must outlast two failed reads: "Other" has no Probe, and the notes array does not fit a
  // string variable.
  EXPECT_EQ(g.variables().find("got")->as_string(), "old");
  // Failing actions still finish, so FINISHED leads the graph on to "Done".
  EXPECT_EQ(g.current_state(), "Done");
}

}  // namespace
}  // namespace gr::testing
