/*
 * Rebuilds one graph's definition inside another: events, variables, states with their actions,
 * transitions and start state. Variables come before actions, because a copied parameter is bound
 * by finding the new graph's variable of the same name. Object references in variables, fields and
 * constants pass through the copy map on the way.
 */
#include "platform/graph/GraphCopy.h"

#include "platform/engine/ObjectCopy.h"
#include "platform/graph/ActionRegistry.h"
#include "platform/graph/StateGraph.h"

namespace gr {
namespace {

struct ParamCopier {
  const StateGraph& from;
  StateGraph& to;
  const ObjectCopyMap& map;

  // The copy's variable for one the source's parameter was bound to.
  VariablePtr counterpart(const VariablePtr& variable) const {
    VariablePtr own = from.variables().find(variable->name());
    // Compares the variables themselves, not just their names: a board variable may share its name
    // with a graph variable, and must stay the board's.
    if (own == variable) return to.variables().find(variable->name());
    return variable;  // the board's (or another graph's): shared as it was
  }
  void value(const ParamBase& source, ParamBase& copy) const {
    if (source.is_bound())
      copy.bind(counterpart(source.variable()));
    else
      copy.set_constant(map.map(source.value()));
  }
  void owner(const OwnerOrObject& source, OwnerOrObject& copy) const {
    if (source.uses_owner())
      copy.use_owner();
    else if (source.object.is_bound())
      copy.use_variable(counterpart(source.object.variable()));
    else
      copy.use_object(map.map(source.object.get()));
  }
};

std::unique_ptr<Action> copy_action(const Action& source, const ParamCopier& params) {
  const ActionRegistry& registry = ActionRegistry::instance();
  const ActionClass* cls = registry.class_of(source);
  if (!cls) throw ReflectionError("the action " + detail::demangle(typeid(source)) + " is not registered");
  std::unique_ptr<Action> copy = registry.create(cls->name());
  Action& a = const_cast<Action&>(source);  // the accessors are not const; nothing is written
  // Only registered fields and parameters are carried over; other members keep what construction
  // and reset() gave them.
  for (const auto& field : cls->info->fields) cls->info->set(*copy, field.name, params.map.map(field.get(source)));
  for (const ParamInfo& p : cls->params) {
    switch (p.shape) {
      case ParamShape::Value: params.value(*p.value(a), *p.value(*copy)); break;
      // An event parameter is just a name, and the new graph declares the same events, so a plain
      // assignment is enough.
      case ParamShape::Event: *p.event(*copy) = *p.event(a); break;
      case ParamShape::OwnerOrObject: params.owner(*p.owner(a), *p.owner(*copy)); break;
      case ParamShape::List: {
        const ParamList& items = *p.list(a);
        ParamList& out = *p.list(*copy);
        // reset() may have put items in the list; without clearing, the source's items would be
        // added after them.
        out.clear();
        for (std::size_t i = 0; i < items.size(); ++i) params.value(items[i], out.add());
        break;
      }
    }
  }
  return copy;
}

}  // namespace

void copy_graph_definition(const StateGraph& from, StateGraph& to, const ObjectCopyMap& map) {
  to.graph_name = from.graph_name;
  for (const std::string& e : from.events()) to.add_event(e);
  for (const VariablePtr& v : from.variables().all()) {
    VariablePtr copy = to.variables().define(v->name(), v->kind(), v->element_kind());
    copy->set(map.map(v->value()));
  }
  const ParamCopier params{from, to, map};
  for (std::size_t i = 0; i < from.state_count(); ++i) {
    const std::size_t state = to.add_state(from.state(i).name());
    for (const auto& action : from.state(i).actions()) to.add_action(state, copy_action(*action, params));
  }
  // Transitions wait until every state exists, since a target may be a later state. Source indices
  // are used unchanged, which needs `to` to start without states: state 2 of the source must be
  // state 2 here.
  for (std::size_t i = 0; i < from.state_count(); ++i)
    for (const auto& [event, target] : from.state(i).transitions()) to.add_transition(i, event, target);
  for (const auto& [event, target] : from.global_transitions()) to.add_global_transition(event, target);
  if (from.start_state()) to.set_start_state(*from.start_state());
}

}  // namespace gr
