/*
 * Runs two GetArrayItem actions in one state, one with an index inside a two-element array and one
 * beyond it, and checks that the bad one logs an error and leaves the stored value alone. The
 * graph is built in code on an inactive object; activating it and stepping the engine once runs
 * the actions.
 */
#include "platform/graph/actions/GetArrayItem.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/graph/ActionRegistry.h"
#include "platform/graph/Board.h"
#include "platform/graph/GraphRegistration.h"
#include "platform/graph/StateGraph.h"

namespace gr {
namespace {

TEST(GetArrayItem, AnIndexOutsideTheArrayIsAnErrorAndStoresNothing) {
  register_graph_types();
  Engine engine;
  engine.install_service(std::make_unique<Board>());
  GameObject& obj = engine.create_object("Flow");
  obj.set_active(false);
  auto& graph = obj.add_component<StateGraph>();
  auto list = graph.variables().define("list", VariableKind::Array, VariableKind::String);
  // Two elements make index 1 the last valid one.
  list->resize(2);
  list->set_at(1, Value("second"));
  auto picked = graph.variables().define("picked", VariableKind::String);
  picked->set(Value("before"));
  const std::size_t s = graph.add_state("Pick");
  auto add = [&](int index) {
    Action& a = graph.add_action(s, ActionRegistry::instance().create("GetArrayItem"));
    auto& get = static_cast<GetArrayItem&>(a);
    get.array.bind(list);
    get.index = index;
    get.store.bind(picked);
  };
  // Order matters: index 1 replaces "before" with "second", then index 5 must leave that in place.
  // The other way round, a wrong store by index 5 would be overwritten and go unnoticed.
  add(1);
  add(5);
  LogCapture log;
  obj.set_active(true);
  engine.step();
  EXPECT_EQ(picked->as_string(), "second");
  EXPECT_TRUE(log.contains(LogLevel::Error, "index 5 is outside"));
}

}  // namespace
}  // namespace gr
