/*
 * Copies an object that carries a graph and runs the copy, to show which parts are duplicated and
 * which are shared. The graph's variables, its state and its reference to the child belong to the
 * copy, while the board variable is common to both.
 */
#include "platform/graph/GraphCopy.h"

#include "GraphTestSupport.h"
#include "platform/engine/ObjectCopy.h"

namespace gr {
namespace {

using GraphCopy = testing::GraphFixture;

TEST_F(GraphCopy, ACopiedGraphRunsOnTheCopyWithItsOwnVariablesAndTheSharedBoard) {
  load(R"({"board": {"shared": {"kind": "int", "value": 1}}, "objects": [
    {"name": "Item", "components": [{"type": "StateGraph", "graph": {
      "name": "item", "events": ["hide"],
      "variables": {"note": {"kind": "string", "value": "mine"}, "count": "int"},
      "states": [
        {"name": "Idle", "transitions": {"hide": "Hide"}},
        {"name": "Hide", "actions": [
          {"type": "SetActive", "target": {"ref": "Item/Badge"}, "activate": false},
          {"type": "CopyVariable", "from": {"board": "shared"}, "to": {"var": "count"}},
          {"type": "SetVariable", "variable": {"var": "note"}, "value": "hidden"}]}],
      "globalTransitions": {"hide": "Hide"}}}],
     "children": [{"name": "Badge"}]}]})");
  GameObject& item = object("Item");
  GameObject& copy = instantiate(item);
  engine.step();
  StateGraph* graph = first_graph(copy);
  ASSERT_NE(graph, nullptr);
  EXPECT_EQ(graph->graph_name, "item");
  EXPECT_EQ(graph->current_state(), "Idle");
  // Changed after the copy was made and before Hide is entered, so the 5 in "count" shows that
  // CopyVariable read the live board, not the initial 1.
  board().get_int("shared")->set(5);
  // Sent to the copy's graph alone; the template must stay in Idle.
  graph->send_event("hide");
  engine.step();
  EXPECT_FALSE(copy.find_child("Badge")->active_self()) << "the copy's own badge";
  EXPECT_TRUE(item.find_child("Badge")->active_self()) << "not the template's";
  EXPECT_EQ(graph->variables().find("count")->value(), Value(5));
  EXPECT_EQ(graph->variables().find("note")->value(), Value("hidden"));
  EXPECT_EQ(first_graph(item)->variables().find("note")->value(), Value("mine"));
  EXPECT_EQ(first_graph(item)->current_state(), "Idle");
}

}  // namespace
}  // namespace gr
