#pragma once
// Registers the StateGraph component (with its scene-file key "graph"), the scene section
// "board" and the standard actions. Safe to call more than once.
namespace gr {

void register_graph_types();

}  // namespace gr
