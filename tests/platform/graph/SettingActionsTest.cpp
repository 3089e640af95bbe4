// Reading and writing stored settings from a graph, kept across a reopened store.
#include "GraphTestSupport.h"

#include "platform/storage/StoredSettings.h"
#include "support/TempFolder.h"

namespace gr::testing {
namespace {

// The store lives in a temporary folder that belongs to one test, so no setting leaks from one
// test into the next. The constructor opens it before any graph runs, because the setting actions
// and settings() both look for the service in the engine.
struct SettingActions : GraphFixture {
  TempFolder tmp;
  SettingActions() { open_store(); }
  // Opens the store anew, as the next run of the app does.
  void open_store() {
    // The first call finds no service and installs one; later calls assign a new store into the
    // same service object. The right side is evaluated first, so the new store reads the folder
    // while the old one is still alive. A value is therefore read back only if the write had
    // already reached the folder.
    if (StoredSettings* s = engine.find_service<StoredSettings>()) *s = StoredSettings::open(tmp / "data").value();
    else engine.install_service(std::make_unique<StoredSettings>(StoredSettings::open(tmp / "data").value()));
  }
  StoredSettings& settings() { return engine.service<StoredSettings>(); }
};

TEST_F(SettingActions, WhatAGraphWritesIsReadBackAfterTheStoreIsOpenedAgain) {
  struct Case {
    const char* value;      // JSON of the written value
    const char* read_kind;  // the kind of variable it is read into
    Value expected;
  };
  // Neighbouring cases that share a key differ in value (1, 0, 1, 0, 7), so a write that did
  // nothing would show up as the previous case's value.
  const std::vector<Case> cases = {
      {"1", "int", 1},
      {"0", "int", 0},
      {"true", "int", 1},  // a bool is stored as 1 or 0
      {"false", "bool", false},
      {"7", "bool", true},
      {"0.25", "float", 0.25f},
      {R"("granted")", "string", std::string("granted")},
      {R"("")", "string", std::string()},
  };
  for (const auto& c : cases) {
    run_action(std::string(R"({"type": "WriteSetting", "key": "permission", "value": )") + c.value + "}");
    open_store();
    // The variable is declared by kind alone. A fresh bool is already false and a fresh string
    // already empty, so for those cases only the state "yes" proves that the setting was found.
    StateGraph& g = run_action(R"({"type": "ReadSetting", "key": "permission", "storeResult": {"var": "got"},
                                   "found": "yes", "notFound": "no"})",
                               std::string(R"({"got": ")") + c.read_kind + R"("})");
    EXPECT_EQ(g.current_state(), "yes") << c.value;
    EXPECT_EQ(g.variables().find("got")->value(), c.expected) << c.value << " read as " << c.read_kind;
  }
}

TEST_F(SettingActions, AnAbsentSettingFiresNotFoundAndKeepsTheVariable) {
  // Nothing was written in this test's folder. The 5 would turn into 0 if the action stored a
  // default for a missing key.
  StateGraph& g = run_action(R"({"type": "ReadSetting", "key": "permission", "storeResult": {"var": "got"},
                                 "found": "yes", "notFound": "no"})",
                             R"({"got": {"kind": "int", "value": 5}})");
  EXPECT_EQ(g.current_state(), "no");
  EXPECT_EQ(g.variables().find("got")->as_int(), 5);
}

TEST_F(SettingActions, ASettingOfAnotherKindReadsAsTheDefaultWithAWarning) {
  // The key exists, so "found" still fires, but a string cannot become an int: the variable goes
  // from 5 to 0 rather than keeping its value.
  EXPECT_TRUE(settings().set_string("permission", "yes").ok());
  LogCapture log;
  StateGraph& g = run_action(R"({"type": "ReadSetting", "key": "permission", "storeResult": {"var": "got"}, "found": "yes"})",
                             R"({"got": {"kind": "int", "value": 5}})");
  EXPECT_EQ(g.current_state(), "yes");
  EXPECT_EQ(g.variables().find("got")->as_int(), 0);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "\"permission\""));
}

TEST_F(SettingActions, TheKeyAndValueMayComeFromVariables) {
  // The variant holds a string, and it is that content which counts when the setting is written.
  run_action(R"({"type": "WriteSetting", "key": {"var": "key"}, "value": {"var": "value"}})",
             R"({"key": {"kind": "string", "value": "last folder"}, "value": {"kind": "variant", "value": "/w/Glyphreel"}})");
  EXPECT_EQ(settings().get_string("last folder"), "/w/Glyphreel");
}

TEST_F(SettingActions, TheLoaderRefusesWhatNoSettingCanHold) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"type": "WriteSetting", "key": "", "value": 1})", "name the setting"},
      {R"({"type": "WriteSetting", "key": "k", "value": [1, 2]})", "a setting holds an int, float, string or bool"},
      {R"({"type": "WriteSetting", "key": "k", "value": {"var": "where"}})", "cannot be stored as a setting"},
      {R"({"type": "ReadSetting", "key": "k"})", "bind \"storeResult\""},
      {R"({"type": "ReadSetting", "key": "k", "storeResult": {"var": "where"}})", "cannot be read into"},
  };
  for (const auto& [action, message] : cases) {
    // An empty result from refusal means the scene was accepted. "where" is declared for all cases
    // so that the two which use it fail over its kind, vector2, and not over an unknown name.
    const std::string refused = refusal(action_scene(action, R"({"where": "vector2"})"));
    EXPECT_NE(refused.find(message), std::string::npos) << action << ": " << (refused.empty() ? "was taken" : refused);
  }
}

TEST_F(SettingActions, AVariantHoldingWhatNoSettingCanHoldIsAnErrorAtRunTime) {
  LogCapture log;
  // A variant's content is known only when the action runs, so the loader lets this through and
  // the refusal comes as a logged error with no key created.
  run_action(R"({"type": "WriteSetting", "key": "k", "value": {"var": "v"}})",
             R"({"v": {"kind": "variant", "value": [1, 2]}})");
  EXPECT_FALSE(settings().has_key("k"));
  EXPECT_TRUE(log.contains(LogLevel::Error, "setting \"k\" not written"));
}

}  // namespace
}  // namespace gr::testing
