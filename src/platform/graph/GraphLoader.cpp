/*
 * Turns the "board" and "graph" parts of a scene's JSON into variables and a runnable state graph.
 * Both go through the same reading of declarations and constants; a graph then gets its events,
 * variables, state names, start state, actions and transitions in that order, because later parts
 * refer to earlier ones by name. The JSON pointer is carried down and extended at each level, so a
 * failure reports the exact place. The code after a ctx.fail call relies on that call not
 * returning.
 */
#include "platform/graph/GraphLoader.h"

#include <set>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/graph/ActionRegistry.h"
#include "platform/graph/Board.h"
#include "platform/graph/StateGraph.h"
#include "platform/scene/SceneLoader.h"

namespace gr {
namespace {

using json = nlohmann::json;

template <class Names>
std::string join(const Names& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ", ") + std::string(n);
  return out.empty() ? std::string("none") : out;
}

// The label the asset resolver is asked for.
std::string_view asset_label(VariableKind kind) { return kind == VariableKind::Texture ? "Texture" : "asset"; }

// A constant of a variable kind. `board`: the value outlives this scene, so it cannot name one of
// its objects.
Value read_constant(const json& j, VariableKind kind, VariableKind element, SceneContext& ctx, const std::string& p,
                    bool board) {
  // Null reads as an empty array. Items are read one by one as the element kind, each with its own
  // pointer, and `board` is passed on, so a scene object inside a board array is refused as well.
  if (kind == VariableKind::Array) {
    if (j.is_null()) return Value::Array{};
    if (!j.is_array()) ctx.fail(p, "expected an array of " + std::string(variable_kind_name(element)) + " values");
    Value::Array out;
    for (std::size_t i = 0; i < j.size(); ++i) out.push_back(read_constant(j[i], element, VariableKind::Variant, ctx, pointer_at(p, i), board));
    return out;
  }
  if (board && (kind == VariableKind::SceneObject || (kind == VariableKind::Variant && j.is_object() && j.contains("ref")))) {
    if (!j.is_null())
      ctx.fail(p, "a board variable cannot start out naming a scene object (the board outlives the scene): "
                  "give null and let a graph set it");
    // Reached only for a null scene object, which starts the board variable as an empty reference.
    return ObjectRef{};
  }
  Value v;
  switch (kind) {
    case VariableKind::Texture:
    // Both kinds are read as assets and differ only in the label: a texture asks for "Texture",
    // the general kind for "asset".
    case VariableKind::EngineObject:
      v = ctx.to_value(j, ValueKind::Asset, ValueKind::None, asset_label(kind), p);
      break;
    default:
      v = ctx.to_value(j, value_kind_of(kind), ValueKind::None, variable_kind_name(kind), p);
      break;
  }
  try {
    // The value read from JSON is fitted to the variable's kind here; a value that does not fit
    // becomes a load failure at this pointer.
    return Variable::convert(kind, element, v);
  } catch (const ValueError& e) {
    ctx.fail(p, e.what());
  }
}

// A parsed declaration. `value` points into the scene's JSON and is null when no first value was
// given, so a declaration must not outlive that JSON.
struct Declaration {
  VariableKind kind = VariableKind::Variant;
  VariableKind element = VariableKind::Variant;
  const json* value = nullptr;
};

VariableKind parse_kind(const json& j, SceneContext& ctx, const std::string& p) {
  if (!j.is_string()) ctx.fail(p, "expected a kind name (" + std::string(variable_kind_names()) + ")");
  const auto kind = parse_variable_kind(j.get<std::string>());
  if (!kind)
    ctx.fail(p, "unknown variable kind '" + j.get<std::string>() + "' (kinds: " + std::string(variable_kind_names()) + ")");
  // An unknown name has already left through ctx.fail, so `kind` holds a value here.
  return *kind;
}

// {"kind": "array", "of": "string", "value": [...]} or just "string".
Declaration parse_declaration(const json& j, SceneContext& ctx, const std::string& p) {
  // The short form "string" gives kind String with no first value; {"kind": "array", "of": "int"}
  // gives Array with element Int. An array without "of" keeps the element kind variant.
  Declaration d;
  if (j.is_string()) {
    d.kind = parse_kind(j, ctx, p);
  } else if (j.is_object()) {
    ctx.check_keys(j, {"kind", "of", "value"}, p, "a variable");
    if (!j.contains("kind")) ctx.fail(p, "a variable needs a \"kind\" (" + std::string(variable_kind_names()) + ")");
    d.kind = parse_kind(j["kind"], ctx, pointer_at(p, "kind"));
    if (j.contains("of")) {
      if (d.kind != VariableKind::Array) ctx.fail(pointer_at(p, "of"), "\"of\" (the element kind) is for arrays only");
      d.element = parse_kind(j["of"], ctx, pointer_at(p, "of"));
      // A declaration has room for one element kind only, so an inner array could not say what it
      // holds.
      if (d.element == VariableKind::Array)
        ctx.fail(pointer_at(p, "of"), "an array cannot hold arrays (use an array of variants)");
    }
    if (j.contains("value")) d.value = &j["value"];
  } else {
    ctx.fail(p, "expected a variable: {\"kind\": \"string\", \"value\": ...} or a kind name");
  }
  return d;
}

// Serves the board and the graphs alike. `board` decides two things: whether an existing variable
// keeps its value, and whether a first value may name a scene object.
void define_variables(VariableSet& set, const json& vars, SceneContext& ctx, const std::string& p, bool board) {
  if (!vars.is_object()) ctx.fail(p, "expected an object of variables by name");
  for (auto it = vars.begin(); it != vars.end(); ++it) {
    const std::string vp = pointer_at(p, it.key());
    if (it.key().empty()) ctx.fail(vp, "a variable needs a name");
    const Declaration d = parse_declaration(it.value(), ctx, vp);
    Value initial = Variable::default_of(d.kind);
    // Read outside the try below, so a bad value is reported at its own "value" pointer and not
    // again at the variable's.
    if (d.value) initial = read_constant(*d.value, d.kind, d.element, ctx, pointer_at(vp, "value"), board);
    try {
      // The board keeps a value it already has: it outlives the scene that declared it first.
      bool created = true;
      VariablePtr v = board ? set.define_or_keep(it.key(), d.kind, d.element, created)
                            : set.define(it.key(), d.kind, d.element);
      // For a graph `created` is still true from its initialisation, so the first value is always
      // set; only the board can skip this.
      if (created) v->set(initial);
    } catch (const std::exception& e) {
      ctx.fail(vp, e.what());
    }
  }
}

// ---- graphs ------------------------------------------------------------------------------------

struct GraphBuild {
  // The graph being filled. The binding helpers look names up in it directly, so its events,
  // variables and states must be there before anything refers to them.
  StateGraph& graph;
  SceneContext& ctx;

  // {"var": "x"} (the graph's, else the board's) or {"board": "x"}; nullptr when `j` is no binding.
  VariablePtr binding(const json& j, const std::string& p) {
    // Exactly one key makes a binding: {"var": "x"} is one, while {"var": "x", "y": 1} is not and
    // goes on to be read by the caller in another way.
    if (!j.is_object() || j.size() != 1 || !(j.contains("var") || j.contains("board"))) return nullptr;
    const bool board_only = j.contains("board");
    const json& name = board_only ? j["board"] : j["var"];
    const std::string np = pointer_at(p, board_only ? "board" : "var");
    if (!name.is_string() || name.get<std::string>().empty()) ctx.fail(np, "expected a variable name");
    const std::string n = name.get<std::string>();
    // The graph's own variable hides a board variable of the same name; the "board" form skips
    // this step and still reaches the hidden one.
    if (!board_only)
      if (VariablePtr v = graph.variables().find(n)) return v;
    if (VariablePtr v = ctx.engine.service<Board>().find(n)) return v;
    ctx.fail(np, board_only ? "the board has no variable \"" + n + "\" (declare it in the scene's \"board\" section)"
                            : "no variable \"" + n + "\" in this graph or on the board (declare it under the graph's "
                              "\"variables\" or in the scene's \"board\" section)");
  }

  // Tells whether the parameter can take the variable itself, with no conversion. A variant
  // parameter takes every kind, and an engine-object parameter also takes a texture variable, but
  // a texture parameter does not take an engine-object variable. An array of int refuses an array
  // of variant, while an array of variant takes both.
  static bool bindable(const ParamBase& param, const Variable& v) {
    const VariableKind k = param.kind();
    if (k == VariableKind::Variant) return true;
    if (k == VariableKind::EngineObject) return v.kind() == VariableKind::EngineObject || v.kind() == VariableKind::Texture;
    if (k != v.kind()) return false;
    return k != VariableKind::Array || param.element_kind() == VariableKind::Variant ||
           param.element_kind() == v.element_kind();
  }

  // Tries a binding first and reads a constant only when `j` is not one. `constant` is the kind
  // the action suggests for that constant.
  void bind_value(ParamBase& param, const ParamInfo* info, const json& j, const std::string& p, ConstantKind constant) {
    if (VariablePtr v = binding(j, p)) {
      if (!bindable(param, *v))
        ctx.fail(p, "the " + v->describe() + " cannot be bound to a " + variable_kind_label(param.kind(), param.element_kind()) +
                        " parameter");
      param.bind(std::move(v));
      return;
    }
    // List items come with a null `info`, so this check applies to single parameters only.
    if (info && info->output)
      ctx.fail(p, "'" + info->name + "' is an output: bind it to a variable ({\"var\": \"name\"}) or leave it out");
    // The parameter's own kind wins over the suggestion: an int parameter reads an int whatever
    // `constant` says. Only a variant parameter uses the suggested kind.
    if (param.kind() != VariableKind::Variant) constant = {param.kind(), param.element_kind()};
    // The last argument is false because a graph belongs to the scene, so its constants may name
    // scene objects.
    const Value v = read_constant(j, constant.kind, constant.element_kind, ctx, p, false);
    try {
      param.set_constant(v);
    } catch (const ValueError& e) {
      ctx.fail(p, e.what());
    }
  }

  // Null and "" both leave the parameter empty, which makes firing it do nothing. Any other name
  // must already be declared, so the events are loaded before the actions.
  void bind_event(EventParam& param, const json& j, const std::string& p) {
    if (j.is_null()) {
      param = EventParam();
      return;
    }
    if (!j.is_string()) ctx.fail(p, "expected an event name (or \"\" for none)");
    const std::string name = j.get<std::string>();
    if (!name.empty() && !graph.has_event(name))
      ctx.fail(p, "unknown event '" + name + "' (declared: " + join(graph.events()) +
                      "; declare it in the graph's \"events\")");
    param = EventParam(name);
  }

  void bind_owner(OwnerOrObject& param, const json& j, const std::string& p) {
    // Null means the same as "owner", not "no object".
    if (j.is_null() || (j.is_string() && j.get<std::string>() == "owner")) {
      param.use_owner();
      return;
    }
    if (VariablePtr v = binding(j, p)) {
      // The kind must match exactly: a variant variable is refused here even if it could hold an
      // object.
      if (v->kind() != VariableKind::SceneObject)
        ctx.fail(p, "the " + v->describe() + " cannot name a scene object (it needs a gameObject variable)");
      param.use_variable(std::move(v));
      return;
    }
    if (!(j.is_object() && j.contains("ref")))
      ctx.fail(p, "expected \"owner\", an object {\"ref\": \"Path/To/Object\"} or a variable {\"var\": \"name\"}");
    // Only a {"ref": ...} object gets this far, and it is stored as a fixed object instead of a
    // variable.
    param.use_object(ctx.to_value(j, ValueKind::Object, ValueKind::None, "object", p).as_object());
  }

  void bind_list(Action& action, const ParamInfo& info, ParamList& list, const json& j, const std::string& p) {
    if (!j.is_array()) ctx.fail(p, "expected an array of values or variables");
    // Drops items that reset() may have added, so the list ends up with exactly the JSON's items
    // in their order.
    list.clear();
    // The index goes to the action, which may suggest another kind for each item, for example from
    // a field set earlier.
    for (std::size_t i = 0; i < j.size(); ++i)
      bind_value(list.add(), nullptr, j[i], pointer_at(p, i), action.constant_kind(info.name, i));
  }

  void build_action(std::size_t state, const json& j, const std::string& p) {
    if (!j.is_object()) ctx.fail(p, "expected an action {\"type\": \"Name\", parameters...}");
    if (!j.contains("type") || !j["type"].is_string()) ctx.fail(pointer_at(p, "type"), "every action needs a string \"type\"");
    const std::string type = j["type"].get<std::string>();
    auto& registry = ActionRegistry::instance();
    const ActionClass* cls = registry.find(type);
    if (!cls) ctx.fail(pointer_at(p, "type"), "unknown action '" + type + "' (registered: " + join(registry.names()) + ")");
    // Every key is checked before the action is made, so a misspelt parameter stops the load with
    // the list of valid names and is not silently ignored.
    for (auto it = j.begin(); it != j.end(); ++it)
      if (it.key() != "type" && !cls->find_param(it.key()) && !cls->info->find_field(it.key()))
        ctx.fail(pointer_at(p, it.key()), type + " has no parameter '" + it.key() + "' (it has: " + cls->member_names() + ")");

    std::unique_ptr<Action> owned;
    try {
      owned = registry.create(type);
    } catch (const std::exception& e) {
      ctx.fail(pointer_at(p, "type"), e.what());
    }
    // The graph takes the action over here, and the values below are set through the reference it
    // returns.
    Action& action = graph.add_action(state, std::move(owned));
    // Plain fields first: an action may read them to tell the kinds of its variant constants.
    for (const auto& f : cls->info->fields) {
      // A field the scene leaves out keeps the default from reset(); the same holds for parameters
      // below.
      if (!j.contains(f.name)) continue;
      const std::string fp = pointer_at(p, f.name);
      const Value v = ctx.to_value(j[f.name], f.kind, f.element_kind, f.label, fp);
      try {
        f.set(action, v);
      } catch (const std::exception& e) {
        ctx.fail(fp, type + "." + f.name + " (" + f.label + "): " + e.what());
      }
    }
    // Then parameters in declaration order, so one may depend on an earlier one.
    for (const auto& info : cls->params) {
      if (!j.contains(info.name)) continue;
      const json& pj = j[info.name];
      const std::string pp = pointer_at(p, info.name);
      switch (info.shape) {
        // A single value has no position in a list, so it asks for its constant kind with index 0.
        case ParamShape::Value: bind_value(*info.value(action), &info, pj, pp, action.constant_kind(info.name, 0)); break;
        case ParamShape::Event: bind_event(*info.event(action), pj, pp); break;
        case ParamShape::OwnerOrObject: bind_owner(*info.owner(action), pj, pp); break;
        case ParamShape::List: bind_list(action, info, *info.list(action), pj, pp); break;
      }
    }
    std::string problem;
    try {
      // Runs after all fields and parameters are set, so the action can judge them together. An
      // exception's message is treated like a returned one and refuses the graph.
      problem = action.check();
    } catch (const std::exception& e) {
      problem = e.what();
    }
    if (!problem.empty()) ctx.fail(p, type + ": " + problem);
  }

  // Gives the state's index, or fails with the names of all states so far. It needs the first pass
  // of build() to have added them all.
  std::size_t state_named(const json& j, const std::string& p) {
    if (!j.is_string()) ctx.fail(p, "expected a state name");
    const std::string name = j.get<std::string>();
    if (auto s = graph.find_state(name)) return *s;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < graph.state_count(); ++i) names.push_back(graph.state(i).name());
    ctx.fail(p, "unknown state '" + name + "' (states: " + join(names) + ")");
  }

  std::string event_named(const std::string& name, const std::string& p) {
    if (!graph.has_event(name))
      ctx.fail(p, "unknown event '" + name + "' (declared: " + join(graph.events()) +
                      "; declare it in the graph's \"events\")");
    return name;
  }

  // `from` chooses the kind of transition: a state index adds one leaving that state, nullopt adds
  // a global one. With "Done" as state 2, {"yes": "Done"} under state 0 becomes add_transition(0,
  // "yes", 2).
  void transitions(const json& j, const std::string& p, std::optional<std::size_t> from) {
    if (!j.is_object()) ctx.fail(p, "expected an object {\"event\": \"Target state\"}");
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string tp = pointer_at(p, it.key());
      event_named(it.key(), tp);
      const std::size_t to = state_named(it.value(), tp);
      if (from)
        graph.add_transition(*from, it.key(), to);
      else
        graph.add_global_transition(it.key(), to);
    }
  }

  void build(const json& g, const std::string& p) {
    if (!g.is_object()) ctx.fail(p, "expected a graph object with \"states\"");
    // Unknown keys are refused up front, so a misspelt section cannot be skipped unnoticed.
    ctx.check_keys(g, {"name", "start", "events", "variables", "states", "globalTransitions"}, p, "a graph");
    if (g.contains("name")) {
      if (!g["name"].is_string()) ctx.fail(pointer_at(p, "name"), "expected a string");
      graph.graph_name = g["name"].get<std::string>();
    }
    if (g.contains("events")) {
      const json& ev = g["events"];
      if (!ev.is_array()) ctx.fail(pointer_at(p, "events"), "expected an array of event names");
      for (std::size_t i = 0; i < ev.size(); ++i) {
        if (!ev[i].is_string() || ev[i].get<std::string>().empty())
          ctx.fail(pointer_at(pointer_at(p, "events"), i), "expected a non-empty event name");
        graph.add_event(ev[i].get<std::string>());
      }
    }
    // Variables come before the states, because actions are bound to them while they are built.
    if (g.contains("variables")) define_variables(graph.variables(), g["variables"], ctx, pointer_at(p, "variables"), false);
    if (!g.contains("states") || !g["states"].is_array() || g["states"].empty())
      ctx.fail(pointer_at(p, "states"), "a graph needs an array of at least one state");
    const json& states = g["states"];
    const std::string sp = pointer_at(p, "states");
    // The first pass adds states by name only, so the start state and the transitions can name a
    // state that stands later in the array.
    for (std::size_t i = 0; i < states.size(); ++i) {
      const json& s = states[i];
      const std::string one = pointer_at(sp, i);
      if (!s.is_object()) ctx.fail(one, "expected a state {\"name\": ..., \"actions\": [...], \"transitions\": {...}}");
      ctx.check_keys(s, {"name", "actions", "transitions"}, one, "a state");
      if (!s.contains("name") || !s["name"].is_string() || s["name"].get<std::string>().empty())
        ctx.fail(pointer_at(one, "name"), "every state needs a non-empty \"name\"");
      const std::string name = s["name"].get<std::string>();
      // Transitions and the start state find their targets by name, so a second state of the same
      // name could not be told apart.
      if (graph.find_state(name)) ctx.fail(pointer_at(one, "name"), "a second state named '" + name + "'");
      graph.add_state(name);
    }
    if (g.contains("start")) graph.set_start_state(state_named(g["start"], pointer_at(p, "start")));
    // The second pass fills the states. It uses the position in the JSON as the state index, which
    // holds only if the graph had no states before the first pass: the third entry must be state
    // 2.
    for (std::size_t i = 0; i < states.size(); ++i) {
      const json& s = states[i];
      const std::string one = pointer_at(sp, i);
      if (s.contains("actions")) {
        const json& acts = s["actions"];
        if (!acts.is_array()) ctx.fail(pointer_at(one, "actions"), "expected an array of actions");
        for (std::size_t k = 0; k < acts.size(); ++k) build_action(i, acts[k], pointer_at(pointer_at(one, "actions"), k));
      }
      if (s.contains("transitions")) transitions(s["transitions"], pointer_at(one, "transitions"), i);
    }
    if (g.contains("globalTransitions")) transitions(g["globalTransitions"], pointer_at(p, "globalTransitions"), std::nullopt);
  }
};

}  // namespace

// Must run before load_graph for every graph that uses these variables, since a binding is
// resolved at once and fails when the board lacks the name.
void GraphLoader::load_board(const json& section, SceneContext& ctx, const std::string& pointer) {
  define_variables(ctx.engine.service<Board>().variables(), section, ctx, pointer, true);
}

void GraphLoader::load_graph(StateGraph& graph, const json& entry, SceneContext& ctx, const std::string& pointer) {
  if (!entry.contains("graph")) return;  // an empty graph: it ignores every event
  GraphBuild{graph, ctx}.build(entry["graph"], pointer_at(pointer, "graph"));
}

}  // namespace gr
