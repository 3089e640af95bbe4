#pragma once
// Copies of state graphs, for copies of object trees (ObjectCopy.h): the copy gets the source's
// events, its own variables (with their current values), the states with copies of their actions
// and the transitions. An action parameter bound to one of the source graph's variables is bound to
// the copy's variable of that name; one bound to the board stays bound to the board; constants
// that name objects of the copied tree name the copy's objects. The copy starts afresh (its start
// state, when it first runs). Registered as the StateGraph copy hook by register_graph_types.
namespace gr {

class Component;
class StateGraph;
struct ObjectCopyMap;

void copy_graph_definition(const StateGraph& from, StateGraph& to, const ObjectCopyMap& map);

}  // namespace gr
