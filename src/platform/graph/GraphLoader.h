#pragma once
// Reads graphs and the board's variables from scene files (docs/scene-format.md, "Graphs"):
//  - the "board" section declares board variables with their first values. A variable that the
//    board already has (from an earlier scene of this run) keeps its current value, because the
//    board outlives scenes; declaring it with another kind is an error.
//  - the "graph" key of a StateGraph component entry: events, variables, states with actions
//    and transitions, global transitions.
// Every problem (unknown state, event, action, parameter or variable kind, a variable of the
// wrong kind bound to a parameter, a constant for an output...) refuses the file (SceneContext::
// fail): the load's error names the file, the JSON pointer and what to change.
//
// Danger: a file refused after its "board" section was read keeps the variables it declared on
// the board (sections are read before the objects); they are only declarations with first values.
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "platform/graph/VariableKind.h"

namespace gr {

class SceneContext;
class StateGraph;
class Variable;

class GraphLoader {
 public:
  static void load_board(const nlohmann::json& section, SceneContext& ctx, const std::string& pointer);
  static void load_graph(StateGraph& graph, const nlohmann::json& entry, SceneContext& ctx,
                         const std::string& pointer);
};

}  // namespace gr
