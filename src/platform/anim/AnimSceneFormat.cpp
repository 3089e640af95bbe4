// Scene-file support of the animation layer: the "clips" section and an Animator's "states".
#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/scene/SceneLoader.h"

namespace gr {
namespace {

using json = nlohmann::json;

// Builds the place an error is reported at, one step at a time: at(at("/clips/walk", "tracks"), 2)
// gives "/clips/walk/tracks/2", with indices counted from 0.
std::string at(const std::string& p, std::string_view k) { return p + "/" + std::string(k); }
std::string at(const std::string& p, std::size_t i) { return p + "/" + std::to_string(i); }

// Turns a misspelt key into an error where it would otherwise go unnoticed. The set sorts the
// names, so the message for a key lists "ease, t, v" whatever order the caller gave. Like the
// other readers here, it relies on ctx.fail() not returning.
void only_keys(const json& j, std::initializer_list<const char*> keys, SceneContext& ctx, const std::string& p,
               const char* what) {
  if (!j.is_object()) ctx.fail(p, std::string("expected an object for ") + what);
  std::set<std::string> allowed(keys.begin(), keys.end());
  for (auto it = j.begin(); it != j.end(); ++it)
    if (!allowed.count(it.key())) {
      std::string list;
      for (const auto& k : allowed) list += (list.empty() ? "" : ", ") + k;
      ctx.fail(at(p, it.key()), "unknown key '" + it.key() + "' in " + what + " (known: " + list + ")");
    }
}

double time_of(const json& j, SceneContext& ctx, const std::string& p) {
  // The type is tested first, so the conversion is never tried on a string or an object.
  if (!j.is_number() || j.get<double>() < 0) ctx.fail(p, "expected a time in seconds (0 or more)");
  return j.get<double>();
}

Easing easing_of(const json& j, SceneContext& ctx, const std::string& p) {
  static const std::map<std::string, Easing> names = {{"linear", Easing::Linear},
                                                      {"step", Easing::Step},
                                                      {"easeIn", Easing::EaseIn},
                                                      {"easeOut", Easing::EaseOut},
                                                      {"easeInOut", Easing::EaseInOut}};
  if (j.is_string())
    if (auto it = names.find(j.get<std::string>()); it != names.end()) return it->second;
  ctx.fail(p, "unknown easing " + j.dump() + " (known: linear, step, easeIn, easeOut, easeInOut)");
}

// Ties each property name to the transform value it drives and to the kind its keys must have;
// read_track() also uses the kind to decide which channels exist. A new entry belongs in the list
// of known names in read_track()'s error message too.
const std::map<std::string, std::pair<TransformProperty, ValueKind>>& transform_properties() {
  static const std::map<std::string, std::pair<TransformProperty, ValueKind>> m = {
      {"position", {TransformProperty::Position, ValueKind::Vec3}},
      {"rotation", {TransformProperty::Rotation, ValueKind::Vec3}},
      {"scale", {TransformProperty::Scale, ValueKind::Vec3}},
      {"anchoredPosition", {TransformProperty::AnchoredPosition, ValueKind::Vec2}},
      {"size", {TransformProperty::Size, ValueKind::Vec2}},
      {"active", {TransformProperty::Active, ValueKind::Bool}},
  };
  return m;
}

// The kind of a registered component field, refusing unknown types and fields.
const FieldInfo<Component>& field_of(const std::string& type, const std::string& field, SceneContext& ctx,
                                     const std::string& p) {
  const ComponentClass* cls = ComponentRegistry::instance().find(type);
  if (!cls) ctx.fail(at(p, "component"), "unknown component type '" + type + "'");
  const auto* f = cls->find_field(field);
  if (!f) ctx.fail(at(p, "field"), type + " has no field '" + field + "'");
  return *f;
}

// Settles the value kind before touching the keys, since they cannot be converted without it. A
// transform property takes its kind from the table, a component field from the registry, and a
// channel then narrows it to a single number.
AnimationTrack read_track(const json& j, SceneContext& ctx, const std::string& p) {
  only_keys(j, {"path", "property", "component", "field", "channel", "keys"}, ctx, p, "a track");
  AnimationTrack t;
  if (j.contains("path")) {
    if (!j["path"].is_string()) ctx.fail(at(p, "path"), "expected a slash path relative to the animator's object");
    t.path = j["path"].get<std::string>();
  }
  ValueKind kind = ValueKind::None;
  std::string label;
  if (j.contains("property")) {
    const auto& props = transform_properties();
    auto it = j["property"].is_string() ? props.find(j["property"].get<std::string>()) : props.end();
    if (it == props.end())
      ctx.fail(at(p, "property"), "unknown property " + j["property"].dump() +
                                      " (known: position, rotation, scale, anchoredPosition, size, active)");
    t.transform = it->second.first;
    kind = it->second.second;
  } else {
    if (!j.contains("component") || !j["component"].is_string() || !j.contains("field") || !j["field"].is_string())
      ctx.fail(p, "a track names a \"property\", or a \"component\" and its \"field\"");
    t.component = j["component"].get<std::string>();
    t.field = j["field"].get<std::string>();
    const auto& f = field_of(t.component, t.field, ctx, p);
    kind = f.kind;
    label = f.label;
  }
  if (j.contains("channel")) {
    const std::string c = j["channel"].is_string() ? j["channel"].get<std::string>() : "";
    // The channel must be one letter that the kind has: "a" fits a colour, "y" fits a Vec2 such as
    // `size`, and "z" on that Vec2 is refused. A channel that is not a string becomes empty text
    // and fails both tests.
    const bool colour = kind == ValueKind::Color && c.size() == 1 && std::string("rgba").find(c[0]) != std::string::npos;
    const bool vector = (kind == ValueKind::Vec2 || kind == ValueKind::Vec3) && c.size() == 1 &&
                        std::string(kind == ValueKind::Vec2 ? "xy" : "xyz").find(c[0]) != std::string::npos;
    if (!colour && !vector) ctx.fail(at(p, "channel"), "no channel " + j["channel"].dump() + " on a " + std::string(kind_name(kind)));
    t.channel = c[0];
    // Changed only after the check, whose tests and message need the kind of the whole value. From
    // here each key holds one number.
    kind = ValueKind::Float;
  }
  // read_clips() takes the last key of every track to find the clip's end, so a track must not
  // leave here without keys.
  if (!j.contains("keys") || !j["keys"].is_array() || j["keys"].empty())
    ctx.fail(at(p, "keys"), "a track needs a non-empty array of keys");
  const json& keys = j["keys"];
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string kp = at(at(p, "keys"), i);
    only_keys(keys[i], {"t", "v", "ease"}, ctx, kp, "a key");
    if (!keys[i].contains("t") || !keys[i].contains("v")) ctx.fail(kp, "a key needs \"t\" (seconds) and \"v\" (value)");
    AnimationKey k;
    k.time = time_of(keys[i]["t"], ctx, at(kp, "t"));
    k.value = ctx.to_value(keys[i]["v"], kind, ValueKind::None, label, at(kp, "v"));
    if (keys[i].contains("ease")) k.easing = easing_of(keys[i]["ease"], ctx, at(kp, "ease"));
    // Keys are not sorted for the author of the scene, unlike events. Equal times pass: 0, 1, 1, 2
    // is accepted, while 0, 2, 1 fails at its third key.
    if (!t.keys.empty() && k.time < t.keys.back().time) ctx.fail(at(kp, "t"), "keys must be in time order");
    t.keys.push_back(std::move(k));
  }
  return t;
}

// Checks the component type, the field or operation, and the values against the registry while the
// scene is read, so a wrong name is reported with its place in the file. The component types that
// events name must therefore be registered by then.
AnimationEvent read_event(const json& j, SceneContext& ctx, const std::string& p) {
  only_keys(j, {"t", "path", "component", "set", "value", "call", "args"}, ctx, p, "an event");
  AnimationEvent e;
  if (!j.contains("t")) ctx.fail(p, "an event needs \"t\" (seconds)");
  e.time = time_of(j["t"], ctx, at(p, "t"));
  if (j.contains("path")) e.path = j["path"].is_string() ? j["path"].get<std::string>() : "";
  if (!j.contains("component") || !j["component"].is_string()) ctx.fail(at(p, "component"), "an event names the component it acts on");
  e.component = j["component"].get<std::string>();
  const ComponentClass* cls = ComponentRegistry::instance().find(e.component);
  if (!cls) ctx.fail(at(p, "component"), "unknown component type '" + e.component + "'");
  // The two tests are equal when both keys are present and when neither is, so this one comparison
  // refuses both cases.
  if (j.contains("set") == j.contains("call")) ctx.fail(p, "an event either \"set\"s a field (with \"value\") or \"call\"s an operation");
  if (j.contains("set")) {
    e.set_field = j["set"].get<std::string>();
    const auto& f = field_of(e.component, e.set_field, ctx, p);
    if (!j.contains("value")) ctx.fail(p, "\"set\" needs a \"value\"");
    // The field's element kind goes along here, whereas track keys are converted without one.
    e.value = ctx.to_value(j["value"], f.kind, f.element_kind, f.label, at(p, "value"));
  } else {
    e.call = j["call"].get<std::string>();
    const auto* op = cls->find_operation(e.call);
    if (!op) ctx.fail(at(p, "call"), e.component + " has no operation '" + e.call + "'");
    // Missing "args" count as an empty list, so an operation without parameters can be called by
    // name alone.
    const json args = j.contains("args") ? j["args"] : json::array();
    // The count must match before the loop below, which uses the index of each argument to look up
    // its parameter's kind and label.
    if (!args.is_array() || args.size() != op->parameter_kinds.size())
      ctx.fail(at(p, "args"), e.component + "." + e.call + " takes " + std::to_string(op->parameter_kinds.size()) + " argument(s)");
    for (std::size_t i = 0; i < args.size(); ++i)
      e.args.push_back(ctx.to_value(args[i], op->parameter_kinds[i], ValueKind::None, op->parameter_labels[i], at(at(p, "args"), i)));
  }
  return e;
}

// Turns each entry into a shared AnimationClip and files it under its name in ctx.assets, which is
// where read_states() later finds it.
void read_clips(const json& section, SceneContext& ctx, const std::string& p) {
  if (!section.is_object()) ctx.fail(p, "expected an object of clips by name");
  for (auto it = section.begin(); it != section.end(); ++it) {
    const std::string cp = at(p, it.key());
    const json& c = it.value();
    only_keys(c, {"length", "loop", "tracks", "events"}, ctx, cp, "a clip");
    auto clip = std::make_shared<AnimationClip>();
    clip->name = it.key();
    if (c.contains("loop")) {
      if (!c["loop"].is_boolean()) ctx.fail(at(cp, "loop"), "expected true or false");
      clip->loop = c["loop"].get<bool>();
    }
    if (c.contains("tracks")) {
      if (!c["tracks"].is_array()) ctx.fail(at(cp, "tracks"), "expected an array of tracks");
      for (std::size_t i = 0; i < c["tracks"].size(); ++i) clip->tracks.push_back(read_track(c["tracks"][i], ctx, at(at(cp, "tracks"), i)));
    }
    if (c.contains("events")) {
      if (!c["events"].is_array()) ctx.fail(at(cp, "events"), "expected an array of events");
      for (std::size_t i = 0; i < c["events"].size(); ++i) clip->events.push_back(read_event(c["events"][i], ctx, at(at(cp, "events"), i)));
      // Events may be written in any order. The stable sort keeps events of equal time as written:
      // times 2, 0.5, 0.5 become 0.5, 0.5, 2 with the first two still in file order.
      std::stable_sort(clip->events.begin(), clip->events.end(), [](auto& a, auto& b) { return a.time < b.time; });
    }
    // Without a "length" the clip ends at its last key or event: a last key at 1.5 and an event at
    // 2 give 2. A given length of 1.8 would then be refused, and 3 leaves one second after the
    // last event. A clip with neither tracks nor events gets 0.
    double end = 0;
    for (const auto& t : clip->tracks) end = std::max(end, t.keys.back().time);
    for (const auto& e : clip->events) end = std::max(end, e.time);
    clip->length = end;
    if (c.contains("length")) {
      clip->length = time_of(c["length"], ctx, at(cp, "length"));
      if (clip->length < end) ctx.fail(at(cp, "length"), "the clip is shorter than its last key or event");
    }
    // Assets share one set of names, so without this check the assignment below would replace an
    // earlier asset of the same name.
    if (ctx.assets.count(clip->name)) ctx.fail(cp, "an asset named \"" + clip->name + "\" exists already");
    ctx.assets[clip->name] = clip;
  }
}

void read_states(Component& c, const json& entry, SceneContext& ctx, const std::string& p) {
  // The unchecked cast holds because register_anim_types() ties this reader to the type name
  // "Animator", which it registers for the Animator class.
  auto& animator = static_cast<Animator&>(c);
  if (!entry.contains("states")) return;
  const json& states = entry["states"];
  const std::string sp = at(p, "states");
  if (!states.is_array()) ctx.fail(sp, "expected an array of states");
  for (std::size_t i = 0; i < states.size(); ++i) {
    const std::string ip = at(sp, i);
    only_keys(states[i], {"name", "clip", "speed"}, ctx, ip, "an animation state");
    AnimatorState s;
    if (!states[i].contains("name") || !states[i]["name"].is_string()) ctx.fail(at(ip, "name"), "a state needs a name");
    s.name = states[i]["name"].get<std::string>();
    if (states[i].contains("clip")) {
      const std::string clip = states[i]["clip"].is_string() ? states[i]["clip"].get<std::string>() : "";
      auto it = ctx.assets.find(clip);
      // An asset of another type under that name gives null here and is refused just like a
      // missing one. States that name the same clip share one object.
      s.clip = it == ctx.assets.end() ? nullptr : std::dynamic_pointer_cast<AnimationClip>(it->second);
      if (!s.clip) ctx.fail(at(ip, "clip"), "no clip named " + states[i]["clip"].dump() + " in this file's \"clips\"");
    }
    if (states[i].contains("speed")) s.speed = states[i]["speed"].get<float>();
    animator.states.push_back(std::move(s));
  }
  // Needs the animator's fields to be filled in already, since default_state comes from them. An
  // empty name is allowed and skips the check.
  if (!animator.default_state.empty() &&
      std::none_of(animator.states.begin(), animator.states.end(), [&](auto& s) { return s.name == animator.default_state; }))
    ctx.fail(at(p, "fields/defaultState"), "no state named \"" + animator.default_state + "\"");
}

}  // namespace

// Has to run before a scene with "clips" or an Animator is loaded, because it is what ties those
// names to the readers above.
void register_anim_types() {
  ComponentRegistry::instance()
      .add<Animator>("Animator")
      .field("speed", &Animator::speed)
      .field("defaultState", &Animator::default_state)
      .op("play", &Animator::play)
      .op("stop", &Animator::stop);
  // Clips must be read before the objects: read_states() looks them up while an Animator is being
  // built, and would find none if the section came later.
  SceneLoader::register_section("clips", SceneLoader::SectionPhase::BeforeObjects, read_clips);
  SceneLoader::register_component_extension("Animator", {"states"}, read_states);
}

}  // namespace gr
