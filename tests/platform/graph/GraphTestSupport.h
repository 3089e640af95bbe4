#pragma once
// Shared pieces of the graph tests: an engine with the graph types registered, a probe component
// whose operations graphs call, and a probe action that records what the graph does to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/graph/ActionRegistry.h"
#include "platform/graph/Board.h"
#include "platform/graph/GraphRegistration.h"
#include "platform/graph/StateGraph.h"
#include "platform/scene/SceneLoader.h"
#include "support/SceneLoading.h"

namespace gr::testing {

// A component for graphs to drive.
struct Probe : Component {
  std::vector<std::string> notes;
  int calls = 0;
  std::string label;

  void note(std::string text) { notes.push_back(std::move(text)); }
  int add(int a, int b) { return a + b; }
  std::string greet(std::string name) { return "hello " + name; }
  Vec2 swap(Vec2 v) { return {v.y, v.x}; }
  void fail() { throw std::runtime_error("probe failed on purpose"); }
  // Writes the board's "pp" first and sends the event last, as the app's components do.
  void publish(std::string path) {
    service<Board>().get_string("pp")->set(path);
    if (StateGraph* g = first_graph(game_object())) g->send_event("t");
  }
};

// An action that records its life and fires or finishes when told.
struct ProbeAction : Action {
  static std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
  }
  std::string tag;
  EventParam onEnter;       // fired in on_enter
  bool finishOnEnter = false;
  EventParam unused;        // left empty by scenes to show an empty event fires nothing
  bool fireUnused = false;

  void on_enter() override {
    journal().push_back(tag + ":enter");
    if (fireUnused) fire(unused);
    fire(onEnter);
    if (finishOnEnter) finish();
  }
  void on_update() override { journal().push_back(tag + ":update"); }
  void on_exit() override { journal().push_back(tag + ":exit"); }
};

inline void register_test_types() {
  register_graph_types();
  static bool done = false;
  if (done) return;
  done = true;
  ComponentRegistry::instance()
      .add<Probe>("Probe")
      .field("notes", &Probe::notes)
      .field("label", &Probe::label)
      .op("note", &Probe::note)
      .op("add", &Probe::add)
      .op("greet", &Probe::greet)
      .op("swap", &Probe::swap)
      .op("fail", &Probe::fail)
      .op("publish", &Probe::publish);
  ActionRegistry::instance()
      .add<ProbeAction>("ProbeAction")
      .field("tag", &ProbeAction::tag)
      .param("onEnter", &ProbeAction::onEnter)
      .field("finishOnEnter", &ProbeAction::finishOnEnter)
      .param("unused", &ProbeAction::unused)
      .field("fireUnused", &ProbeAction::fireUnused);
}

struct GraphFixture : ::testing::Test {
  GraphFixture() {
    register_test_types();
    ProbeAction::journal().clear();
    engine.install_service(std::make_unique<Board>());
  }
  Engine engine;

  // Loads a scene from text; objects wake at the end of the load, graphs start in the next frame.
  int load(const std::string& json) { return testing::load_scene_text(engine, json, "test.json"); }
  // The loader's refusal of a scene text ("test.json: <place>: <what is wrong>"); empty when the
  // scene loads.
  std::string refusal(const std::string& json) { return SceneLoader::load_text(engine, json, "test.json").error(); }
  // Loads and steps one frame, so every graph has entered its start state.
  void load_and_start(const std::string& json) {
    load(json);
    engine.step();
  }
  GameObject& object(std::string_view path) {
    GameObject* o = engine.find_object(path);
    if (!o) throw std::runtime_error("no object " + std::string(path));
    return *o;
  }
  StateGraph& graph(std::string_view path) {
    StateGraph* g = first_graph(object(path));
    if (!g) throw std::runtime_error("no graph on " + std::string(path));
    return *g;
  }
  Board& board() { return engine.service<Board>(); }

  // A fresh scene whose object "G" (with a Probe) runs `action` in its start state "A", with the
  // graph variables given (JSON) and `more_objects` (JSON objects, comma-separated) beside it;
  // its events "yes", "no" and "other" lead to states of those names, "FINISHED" to "Done".
  // Loaded and stepped once; the scene of the previous call is removed first.
  StateGraph& run_action(const std::string& action, const std::string& variables = "{}",
                         const std::string& more_objects = "") {
    for (GameObject* root : action_roots_) engine.destroy(*root);
    if (!action_roots_.empty()) engine.step();
    const int s = load(action_scene(action, variables, more_objects));
    action_roots_ = engine.roots(s);
    engine.step();
    return graph("G");
  }
  // The scene text run_action loads.
  static std::string action_scene(const std::string& action, const std::string& variables = "{}",
                                  const std::string& more_objects = "") {
    return R"({"format": 1, "objects": [)" + more_objects + (more_objects.empty() ? "" : ", ") +
           R"({"name": "G", "components": [{"type": "Probe"}, {"type": "StateGraph", "graph": {
      "events": ["yes", "no", "other"], "variables": )" + variables + R"(,
      "states": [{"name": "A", "actions": [)" + action + R"(],
                  "transitions": {"yes": "yes", "no": "no", "other": "other", "FINISHED": "Done"}},
                 {"name": "yes"}, {"name": "no"}, {"name": "other"}, {"name": "Done"}]}}]}]})";
  }

 private:
  std::vector<GameObject*> action_roots_;

 public:
  std::vector<std::string>& journal() { return ProbeAction::journal(); }
};

// A one-object scene whose object "G" carries a Probe and a graph with the given body.
inline std::string one_graph(const std::string& graph_body, const std::string& board = "") {
  return R"({"format": 1, )" + (board.empty() ? std::string() : "\"board\": " + board + ", ") +
         R"("objects": [{"name": "G", "components": [{"type": "Probe"}, {"type": "StateGraph", "graph": )" +
         graph_body + "}]}]}";
}

}  // namespace gr::testing
