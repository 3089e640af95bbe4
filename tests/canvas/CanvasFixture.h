#pragma once
// A small composition canvas for the canvas tests: an overlay canvas on a small screen, an event
// system, the object pool, and graphs that only listen, so a test can see which object's graph
// heard which event, in order, among the time-scale changes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas/CanvasRegistration.h"
#include "platform/engine/Log.h"
#include "platform/graph/Board.h"
#include "platform/graph/StateGraph.h"
#include "platform/services/ObjectPool.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/UiServices.h"
#include "platform/ui/UiTestSupport.h"

namespace gr::testing {

struct CanvasFixture : ::testing::Test {
  UiScene s;
  EventSystem* events = nullptr;
  PointerInput* input = nullptr;
  std::vector<std::string> heard;  // "Object:event", in order
  std::uint64_t observer = 0;
  LogCapture log;

  explicit CanvasFixture(int width = 200, int height = 200) : s(width, height) {
    register_canvas_types();
    events = &s.engine.create_object("EventSystem").add_component<EventSystem>();
    events->set_drag_threshold(5);
    input = &s.engine.service<PointerInput>();
    s.engine.install_service(std::make_unique<Board>());
    s.engine.install_service(std::make_unique<ObjectPool>(s.engine));
    observer = StateGraph::observe_events([this](const StateGraph& g, std::string_view e) {
      heard.push_back(g.game_object().name() + ":" + std::string(e));
    });
  }
  ~CanvasFixture() override { StateGraph::stop_observing(observer); }

  Engine& engine() { return s.engine; }
  // A graph that declares "y" and "n" and has one state without transitions.
  StateGraph& listening_graph(GameObject& o) {
    auto& g = o.add_component<StateGraph>();
    g.add_event("y");
    g.add_event("n");
    g.add_state("Idle");
    return g;
  }
  void frame() { s.engine.step(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  void tap(Vec2 at) {
    input->press(at);
    input->release(at);
    frame();
  }
  float time_scale() { return s.engine.time_scale(); }
};

}  // namespace gr::testing
