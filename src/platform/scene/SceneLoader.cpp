/*
 * Turns JSON text into a new scene of the engine, or into one error naming the file and the place
 * in it. `load_file` reads, `load_text` parses and `build_scene` merges included parts, runs the
 * early sections, builds the object tree, sets component fields, runs the late sections and
 * activates the roots last. The process-wide `Registry` holds the sections, component extensions,
 * asset resolver and include folder, so they have to be set before a load that uses them. Refusals
 * travel up as `SceneError` to `load_text`, which unloads the half-built scene.
 */
#include "platform/scene/SceneLoader.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/InputFile.h"
#include "platform/engine/ObjectLayers.h"
#include "platform/engine/Reflection.h"

namespace gr {
namespace {

using json = nlohmann::json;

// A refusal of the file being loaded, thrown by SceneContext::fail from anywhere in the walk (the
// sections and extensions of other layers included) and caught only by the entry points, which
// return its message as their error.
struct SceneError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The library's tree builder, keeping where the text went wrong: a number out of range (1e999)
// is reported with no place of its own.
struct PlacedParser : nlohmann::detail::json_sax_dom_parser<json> {
  using json_sax_dom_parser::json_sax_dom_parser;
  // Counted from 1, as the library reports it; `parse_scene_text` turns it into a line and a
  // column.
  std::size_t error_byte = 0;
  template <class Exception>
  bool parse_error(std::size_t position, const std::string& last_token, const Exception& ex) {
    // Saved first, because the base version throws. The library calls the handler by its static
    // type, so this method only has to hide the base's, not override it.
    error_byte = position;
    return json_sax_dom_parser::parse_error(position, last_token, ex);
  }
};

// Handles one top-level key of the scene file, before or after the objects are built.
struct Section {
  SceneLoader::SectionPhase phase;
  SceneLoader::SectionHandler handler;
};
// Extra keys that an entry of one component type may carry beside "type", "enabled" and "fields",
// and the handler that reads them.
struct Extension {
  std::vector<std::string> keys;
  SceneLoader::ComponentExtension handler;
};

// A static inside `get()`, so it exists even for a registration made during static initialisation.
// The ordered maps make the sections of one phase run in the order of their names, not of their
// registration.
struct Registry {
  std::map<std::string, Section> sections;
  std::map<std::string, Extension> extensions;
  SceneLoader::AssetResolver resolver;
  std::filesystem::path include_folder;
  static Registry& get() {
    static Registry r;
    return r;
  }
};

// A JSON pointer separates keys by '/' and escapes with '~', so both have to be replaced inside a
// key: `a/b~c` becomes `a~1b~0c`. Working character by character keeps the '~' just written from
// being escaped again.
std::string escape_pointer(std::string_view token) {
  std::string out;
  for (char c : token) {
    if (c == '~') out += "~0";
    else if (c == '/') out += "~1";
    else out += c;
  }
  return out;
}

const char* json_type(const json& j) { return j.type_name(); }

float number(const json& j, SceneContext& ctx, const std::string& p) {
  if (!j.is_number()) ctx.fail(p, std::string("expected a number, got ") + json_type(j));
  // A double beyond the float range has no float value (converting it is undefined).
  const double d = j.get<double>();
  // Written as a negated `<=` so that a NaN is refused too. 1e39 is a fine double but beyond the
  // largest float, about 3.4e38, and ends here.
  if (!(std::abs(d) <= std::numeric_limits<float>::max())) ctx.fail(p, "number " + j.dump() + " is out of range");
  return static_cast<float>(d);
}

// Checks the count before any element, so callers may index the first `min` values without a test.
// A bad element is reported at its own place, such as `/objects/0/position/1`.
std::vector<float> numbers(const json& j, std::size_t min, std::size_t max, SceneContext& ctx,
                           const std::string& p, std::string_view what) {
  if (!j.is_array() || j.size() < min || j.size() > max) {
    std::ostringstream msg;
    msg << "expected " << what << " as an array of " << min;
    if (max != min) msg << " to " << max;
    msg << " numbers, got " << (j.is_array() ? std::to_string(j.size()) + " elements" : json_type(j));
    ctx.fail(p, msg.str());
  }
  std::vector<float> out;
  for (std::size_t i = 0; i < j.size(); ++i) out.push_back(number(j[i], ctx, pointer_at(p, i)));
  return out;
}

Vec2 vec2(const json& j, SceneContext& ctx, const std::string& p) {
  auto v = numbers(j, 2, 2, ctx, p, "a vector2");
  return {v[0], v[1]};
}
Vec3 vec3(const json& j, SceneContext& ctx, const std::string& p) {
  auto v = numbers(j, 2, 3, ctx, p, "a vector3");
  // The third number is optional: [4, 5] reads as (4, 5, 0).
  return {v[0], v[1], v.size() > 2 ? v[2] : 0};
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A string is read as hex digits, an array as channel values taken as they stand, without a clamp
// to 0..1. Alpha is 1 when left out of either form.
Color color(const json& j, SceneContext& ctx, const std::string& p) {
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    if (const std::optional<Color> c = parse_hex_colour(s)) return *c;
    ctx.fail(p, "expected a colour as \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a], got \"" + s + "\"");
  }
  auto v = numbers(j, 3, 4, ctx, p, "a colour");
  return {v[0], v[1], v[2], v.size() > 3 ? v[3] : 1};
}

// Parses an int that JSON may have written as 3 or 3.0; refuses 3.5.
int integer(const json& j, SceneContext& ctx, const std::string& p) {
  // Has to come before the signed test: `is_number_integer()` is true for unsigned values as well,
  // and the library stores a parsed integer without a minus sign as unsigned.
  if (j.is_number_unsigned()) {
    // Read as unsigned: 18446744073709551615 read as a signed number would wrap to -1.
    const auto v = j.get<std::uint64_t>();
    if (v > INT32_MAX) ctx.fail(p, "integer " + j.dump() + " is out of range");
    return static_cast<int>(v);
  }
  if (j.is_number_integer()) {
    const auto v = j.get<std::int64_t>();
    if (v < INT32_MIN || v > INT32_MAX) ctx.fail(p, "integer " + j.dump() + " is out of range");
    return static_cast<int>(v);
  }
  if (j.is_number_float()) {
    const double d = j.get<double>();
    if (d != std::trunc(d)) ctx.fail(p, "expected an integer, got " + j.dump());
    // The range first: converting a double beyond it to an integer is undefined.
    if (!(d >= INT32_MIN && d <= INT32_MAX)) ctx.fail(p, "integer " + j.dump() + " is out of range");
    return static_cast<int>(d);
  }
  // `fail` always throws, so no path leaves this function without a value.
  ctx.fail(p, std::string("expected an integer, got ") + json_type(j));
}

// Far deeper than any scene needs. Reading a file recurses once or twice per level (children,
// arrays of values), so a file nested without limit would overflow the stack instead of failing.
constexpr std::size_t kMaxNesting = 256;

// The JSON pointer of the first value nested deeper than kMaxNesting levels, if any.
std::optional<std::string> too_deep(const json& doc) {
  struct Place {
    const json* value;
    std::size_t depth;
    std::string pointer;
  };
  // An explicit stack instead of recursion, because this walk has to survive the very nesting it
  // looks for.
  std::vector<Place> stack{{&doc, 0, ""}};
  while (!stack.empty()) {
    Place at = std::move(stack.back());
    stack.pop_back();
    // The document itself is depth 0, so a value at depth 256 still passes and one at 257 is
    // reported.
    if (at.depth > kMaxNesting) return at.pointer;
    if (at.value->is_object())
      for (auto it = at.value->begin(); it != at.value->end(); ++it)
        stack.push_back({&it.value(), at.depth + 1, pointer_at(at.pointer, it.key())});
    else if (at.value->is_array())
      for (std::size_t i = 0; i < at.value->size(); ++i)
        stack.push_back({&(*at.value)[i], at.depth + 1, pointer_at(at.pointer, i)});
  }
  return std::nullopt;
}

// A component whose values wait until all objects exist. `fields` (null when the entry has none)
// and `entry` point into the document, which must stay alive and keep these entries until
// `apply_fields` is done.
struct PendingFields {
  Component* component;
  const json* fields;
  std::string pointer;
  const json* entry;
  std::string entry_pointer;
};

// Works in two passes: `build` creates the objects and components and queues their values, then
// `apply_fields` sets them. That way a field can refer to an object that comes later in the file.
struct Builder {
  SceneContext& ctx;
  std::vector<PendingFields> pending;
  std::vector<std::pair<GameObject*, bool>> activation;  // roots and their wanted flag

  // Creates one object from its entry, then its components, then its children by recursion. A
  // refusal midway leaves the objects made so far in the scene; `load_text` removes them by
  // unloading it.
  GameObject& build(const json& j, GameObject* parent, const std::string& p) {
    if (!j.is_object()) ctx.fail(p, std::string("expected an object entry, got ") + json_type(j));
    ctx.check_keys(j, {"name", "active", "layer", "position", "rotation", "scale", "rect", "components", "children"}, p,
                   "an object");
    // `contains` goes first throughout, because `[]` on a const JSON object requires the key to
    // exist.
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
      ctx.fail(pointer_at(p, "name"), "every object needs a non-empty string \"name\"");
    const std::string name = j["name"].get<std::string>();
    // '/' separates the names in a reference path, so `object_at` would split such a name in two.
    if (name.find('/') != std::string::npos) ctx.fail(pointer_at(p, "name"), "an object name cannot contain '/': \"" + name + "\"");
    bool active = true;
    if (j.contains("active")) {
      if (!j["active"].is_boolean()) ctx.fail(pointer_at(p, "active"), "expected true or false");
      active = j["active"].get<bool>();
    }
    GameObject& o = ctx.engine.create_object(name, parent, ctx.scene);
    ctx.created.push_back(&o);
    if (!parent) {
      o.set_active(false);  // wake nothing until the whole file is built
      activation.emplace_back(&o, active);
    } else if (!active) {
      // A child needs no entry in `activation`: its own flag is set now, while its root is held
      // inactive until the end.
      o.set_active(false);
    }
    if (j.contains("layer")) {
      const json& l = j["layer"];
      // Stays empty for a number out of range, a fraction or an unknown name, so the one test
      // below refuses them all. Unlike `integer`, this does not take 3.0 for 3.
      std::optional<int> layer;
      if (l.is_number_integer() && l.get<std::int64_t>() >= 0 && l.get<std::int64_t>() < kLayerCount)
        layer = static_cast<int>(l.get<std::int64_t>());
      else if (l.is_string())
        layer = layer_named(l.get<std::string>());
      if (!layer)
        ctx.fail(pointer_at(p, "layer"), "a layer is a number from 0 to 31 or one of \"Default\", \"UI\", \"EditorOnly\", got " + l.dump());
      o.set_layer(*layer);
    }
    Transform& t = o.transform();
    if (j.contains("rect")) {
      const json& r = j["rect"];
      const std::string rp = pointer_at(p, "rect");
      if (!r.is_object()) ctx.fail(rp, "expected an object with anchorMin, anchorMax, pivot, anchoredPosition, size");
      ctx.check_keys(r, {"anchorMin", "anchorMax", "pivot", "anchoredPosition", "size"}, rp, "a rect");
      RectLayout& l = t.rect();
      // Keys left out keep the value the layout already has.
      if (r.contains("anchorMin")) l.anchor_min = vec2(r["anchorMin"], ctx, pointer_at(rp, "anchorMin"));
      if (r.contains("anchorMax")) l.anchor_max = vec2(r["anchorMax"], ctx, pointer_at(rp, "anchorMax"));
      if (r.contains("pivot")) l.pivot = vec2(r["pivot"], ctx, pointer_at(rp, "pivot"));
      if (r.contains("anchoredPosition")) l.anchored_position = vec2(r["anchoredPosition"], ctx, pointer_at(rp, "anchoredPosition"));
      if (r.contains("size")) l.size_delta = vec2(r["size"], ctx, pointer_at(rp, "size"));
    }
    if (j.contains("position")) {
      const Vec3 pos = vec3(j["position"], ctx, pointer_at(p, "position"));
      // Asked after "rect" was handled above. On a rect transform only z is taken: [10, 20, 5]
      // leaves x and y alone and sets z to 5.
      if (t.is_rect())
        t.set_local_position({t.local_position().x, t.local_position().y, pos.z});
      else
        t.set_local_position(pos);
    }
    if (j.contains("rotation")) t.set_local_euler(vec3(j["rotation"], ctx, pointer_at(p, "rotation")));
    if (j.contains("scale")) t.set_local_scale(vec3(j["scale"], ctx, pointer_at(p, "scale")));
    if (j.contains("components")) {
      const json& cs = j["components"];
      const std::string cp = pointer_at(p, "components");
      if (!cs.is_array()) ctx.fail(cp, "expected an array of components");
      for (std::size_t i = 0; i < cs.size(); ++i) add_component(o, cs[i], pointer_at(cp, i));
    }
    if (j.contains("children")) {
      const json& ch = j["children"];
      const std::string chp = pointer_at(p, "children");
      if (!ch.is_array()) ctx.fail(chp, "expected an array of objects");
      // Children come after this object's own components, so `pending` lists a parent's components
      // before those of its children.
      for (std::size_t i = 0; i < ch.size(); ++i) build(ch[i], &o, pointer_at(chp, i));
    }
    return o;
  }

  void add_component(GameObject& o, const json& c, const std::string& p) {
    if (!c.is_object()) ctx.fail(p, std::string("expected a component entry, got ") + json_type(c));
    if (!c.contains("type") || !c["type"].is_string()) ctx.fail(pointer_at(p, "type"), "every component needs a string \"type\"");
    const std::string type = c["type"].get<std::string>();
    const ComponentClass* cls = ComponentRegistry::instance().find(type);
    if (!cls) {
      auto names = ComponentRegistry::instance().names();
      std::sort(names.begin(), names.end());
      std::string list;
      for (const auto& n : names) list += (list.empty() ? "" : ", ") + n;
      ctx.fail(pointer_at(p, "type"), "unknown component type '" + type + "' (registered: " + list + ")");
    }
    if (!cls->create) ctx.fail(pointer_at(p, "type"), "component type '" + type + "' cannot be created from scene data");
    // An extension's keys are allowed only on components of its own type; elsewhere they are
    // refused as unknown.
    std::set<std::string> allowed = {"type", "enabled", "fields"};
    auto& ext = Registry::get().extensions;
    auto e = ext.find(type);
    if (e != ext.end()) allowed.insert(e->second.keys.begin(), e->second.keys.end());
    ctx.check_keys(c, allowed, p, "a " + type + " component");
    Component& comp = o.add_component(type);
    if (c.contains("enabled")) {
      if (!c["enabled"].is_boolean()) ctx.fail(pointer_at(p, "enabled"), "expected true or false");
      comp.set_enabled(c["enabled"].get<bool>());
    }
    const json* fields = nullptr;
    if (c.contains("fields")) {
      if (!c["fields"].is_object()) ctx.fail(pointer_at(p, "fields"), "expected an object of field values");
      fields = &c["fields"];
    }
    // Queued even without fields, because an extension handler runs for each component of its
    // type, whether or not the entry has any of the extra keys.
    pending.push_back({&comp, fields, pointer_at(p, "fields"), &c, p});
  }

  void apply_fields() {
    // Goes in the order of building: one component's fields, then its extension, then the next
    // component. A handler finds its own component's fields set, but those of later components not
    // yet.
    for (const auto& pf : pending) {
      if (pf.fields) {
        const ComponentClass& cls = ComponentRegistry::instance().require_of(*pf.component);
        // The library keeps an object's keys sorted, so the setters run in alphabetical order of
        // the field names, not in the order of the file.
        for (auto it = pf.fields->begin(); it != pf.fields->end(); ++it) {
          const std::string fp = pointer_at(pf.pointer, it.key());
          const auto* f = cls.find_field(it.key());
          if (!f) {
            std::string list;
            for (const auto& x : cls.fields) list += (list.empty() ? "" : ", ") + x.name;
            ctx.fail(fp, cls.name + " has no field '" + it.key() + "' (it has: " + list + ")");
          }
          // Converted outside the `try`: `SceneError` is a std::exception too and would be caught
          // and wrapped a second time.
          Value v = ctx.to_value(it.value(), f->kind, f->element_kind, f->label, fp);
          try {
            // Whatever standard exception a setter throws becomes a refusal with the field's
            // place, so `load_text` returns it as an error instead of passing it on.
            f->set(*pf.component, v);
          } catch (const std::exception& ex) {
            ctx.fail(fp, cls.name + "." + f->name + " (" + f->label + "): " + ex.what());
          }
        }
      }
      auto& ext = Registry::get().extensions;
      auto e = ext.find(pf.component->type_name());
      if (e != ext.end()) e->second.handler(*pf.component, *pf.entry, ctx, pf.entry_pointer);
    }
  }
};

}  // namespace

// Escapes the key itself, so callers pass it raw: "/objects/0" and `a/b` give "/objects/0/a~1b".
std::string pointer_at(const std::string& pointer, std::string_view key) { return pointer + "/" + escape_pointer(key); }
std::string pointer_at(const std::string& pointer, std::size_t index) { return pointer + "/" + std::to_string(index); }

// Refuses unknown keys only; whether a required key is there is for the caller to test. It stops
// at the first unknown one.
void SceneContext::check_keys(const json& obj, const std::set<std::string>& allowed, const std::string& p,
                              std::string_view what) const {
  for (auto it = obj.begin(); it != obj.end(); ++it)
    if (!allowed.count(it.key())) {
      std::string list;
      for (const auto& k : allowed) list += (list.empty() ? "" : ", ") + k;
      fail(pointer_at(p, it.key()), "unknown key '" + it.key() + "' in " + std::string(what) + " (known: " + list + ")");
    }
}

void SceneContext::fail(std::string_view pointer, std::string_view message) const {
  std::string place(pointer);
  // An empty pointer means the value whose asset is being resolved, when there is one, and
  // otherwise the whole document.
  if (place.empty()) place = resolving_at.empty() ? "/" : resolving_at;
  throw SceneError(file + ": " + place + ": " + std::string(message));
}

GameObject* SceneContext::object_at(std::string_view path) const {
  if (!path.empty() && path.front() == '/') path.remove_prefix(1);
  // "/Menu/Panel/Text" gives the root "Menu" and leaves "Panel/Text" to `find_child`; a path
  // without a slash is all root.
  const auto slash = path.find('/');
  const std::string_view root = path.substr(0, slash);
  // Roots may share a name, so the search goes on after a miss: with two roots `A`, "A/B" is found
  // under the second when the first has no `B`. Roots waiting to be destroyed are passed over.
  for (GameObject* r : engine.roots(scene)) {
    if (r->destroy_pending() || r->name() != root) continue;
    if (slash == std::string_view::npos) return r;
    if (GameObject* hit = r->find_child(path.substr(slash + 1))) return hit;
  }
  return nullptr;
}

// Converts one JSON value to the kind asked for or refuses it at `p`. `element_kind` matters only
// for arrays, and `wanted` only for the type of a component or an asset.
Value SceneContext::to_value(const json& j, ValueKind kind, ValueKind element_kind, std::string_view wanted,
                             const std::string& p) {
  switch (kind) {
    case ValueKind::None: {  // a variant: take the JSON's own kind
      if (j.is_boolean()) return j.get<bool>();
      // Before the general number test, which is true for integers too: 3 becomes an int and 3.0 a
      // float. An integer too large for int, such as 3000000000, is refused and not turned into a
      // float.
      if (j.is_number_integer()) return integer(j, *this, p);
      if (j.is_number()) return number(j, *this, p);
      if (j.is_string()) return j.get<std::string>();
      if (j.is_null()) return {};
      if (j.is_object() && j.contains("ref")) return to_value(j, ValueKind::Object, ValueKind::None, "object", p);
      if (j.is_array()) {
        Value::Array arr;
        for (std::size_t i = 0; i < j.size(); ++i) arr.push_back(to_value(j[i], ValueKind::None, ValueKind::None, "", pointer_at(p, i)));
        return arr;
      }
      fail(p, "cannot read a value from " + j.dump());
    }
    case ValueKind::Bool:
      if (!j.is_boolean()) fail(p, std::string("expected true or false, got ") + json_type(j));
      return j.get<bool>();
    case ValueKind::Int: return integer(j, *this, p);
    case ValueKind::Float: return number(j, *this, p);
    case ValueKind::String:
      if (!j.is_string()) fail(p, std::string("expected a string, got ") + json_type(j));
      return j.get<std::string>();
    case ValueKind::Vec2: return vec2(j, *this, p);
    case ValueKind::Vec3: return vec3(j, *this, p);
    case ValueKind::Color: return color(j, *this, p);
    case ValueKind::Object: {
      // null is a value of its own, the empty reference, while a path that leads nowhere is
      // refused.
      if (j.is_null()) return ObjectRef{};
      std::string path;
      if (j.is_string()) path = j.get<std::string>();
      else if (j.is_object() && j.contains("ref") && j["ref"].is_string()) path = j["ref"].get<std::string>();
      else fail(p, "expected an object reference {\"ref\": \"Path/To/Object\"}");
      GameObject* o = object_at(path);
      if (!o) fail(p, "no object at \"" + path + "\" in this scene");
      return o->ref();
    }
    case ValueKind::Component: {
      if (j.is_null()) return ComponentRef{};
      if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string())
        fail(p, "expected a component reference {\"ref\": \"Path/To/Object\", \"component\": \"Type\"}");
      const std::string path = j["ref"].get<std::string>();
      GameObject* o = object_at(path);
      if (!o) fail(p, "no object at \"" + path + "\" in this scene");
      // The wanted name, which for a field is its label, serves as the type unless the entry gives
      // its own "component".
      std::string type = std::string(wanted);
      if (j.contains("component")) {
        if (!j["component"].is_string()) fail(pointer_at(p, "component"), "expected a type name");
        type = j["component"].get<std::string>();
      }
      Component* c = o->get_component(type);
      if (!c) fail(p, "object \"" + path + "\" has no " + type + " component");
      return c->ref();
    }
    case ValueKind::Asset: {
      if (j.is_null()) return AssetPtr{};
      std::string name;
      if (j.is_string()) name = j.get<std::string>();
      else if (j.is_object() && j.contains("asset") && j["asset"].is_string()) name = j["asset"].get<std::string>();
      else fail(p, "expected an asset name or {\"asset\": \"name\"}");
      // The scene's own assets win; the resolver is asked only for names not found here.
      auto it = assets.find(name);
      if (it != assets.end()) return it->second;
      if (auto& resolver = Registry::get().resolver) {
        // Keeps `resolving_at` at this value while the resolver runs, so a `fail` with an empty
        // pointer inside it names this place. The destructor restores the former place on return
        // and on a throw, which lets resolutions nest.
        struct Resolving {
          std::string& at;
          std::string before;
          ~Resolving() { at = std::move(before); }
        } resolving{resolving_at, std::exchange(resolving_at, p)};
        if (AssetPtr a = resolver(name, wanted, *this)) return a;
      }
      fail(p, "no " + std::string(wanted) + " asset named \"" + name + "\"");
    }
    case ValueKind::Array: {
      if (!j.is_array()) fail(p, std::string("expected an array, got ") + json_type(j));
      Value::Array arr;
      // Elements get no wanted type, so a component reference in an array has only its own
      // "component" key to name one. For an array within an array the inner elements take the
      // JSON's own kind.
      for (std::size_t i = 0; i < j.size(); ++i) arr.push_back(to_value(j[i], element_kind, ValueKind::None, "", pointer_at(p, i)));
      return arr;
    }
  }
  fail(p, "unsupported value kind");
}

void SceneLoader::register_section(std::string name, SectionPhase phase, SectionHandler handler) {
  // Registering a name again replaces the earlier phase and handler.
  Registry::get().sections[std::move(name)] = {phase, std::move(handler)};
}

void SceneLoader::register_component_extension(std::string type_name, std::vector<std::string> keys,
                                               ComponentExtension handler) {
  // A second registration for a type likewise replaces the first; the keys of the two are not
  // joined.
  Registry::get().extensions[std::move(type_name)] = {std::move(keys), std::move(handler)};
}

// There is one resolver for the whole process. An empty function turns it off, since `to_value`
// tests it before the call.
void SceneLoader::set_asset_resolver(AssetResolver resolver) { Registry::get().resolver = std::move(resolver); }

void SceneLoader::set_include_folder(std::filesystem::path folder) { Registry::get().include_folder = std::move(folder); }

namespace {

// Allows neither '.' nor a path separator, so a name such as "../x" cannot lead out of the include
// folder. The cast is needed because `isalnum` is undefined for negative char values.
bool plain_include_name(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') return false;
  return true;
}

// Merges the scene parts named by the file's "include" into it: their objects come first, their
// sections' entries join the file's (where both name an entry, the file's wins: a board value, a
// clip), list sections (assets) come first too, and the file's own "screen", "name" and "format"
// win.
void merge_includes(json& doc, SceneContext& ctx) {
  // This reference survives the keys added to `doc` below, as the object's map does not move its
  // entries. The entry is not overwritten either, since a part with its own "include" is refused.
  const json& names = doc["include"];
  if (!names.is_array()) ctx.fail("/include", "expected an array of names of scene parts");
  const std::filesystem::path& folder = Registry::get().include_folder;
  json merged_objects = json::array();
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string p = pointer_at(std::string("/include"), i);
    if (!names[i].is_string() || !plain_include_name(names[i].get<std::string>()))
      ctx.fail(p, "an included part is named by letters, digits, '-' and '_' only, got " + names[i].dump());
    const std::string name = names[i].get<std::string>();
    if (folder.empty()) ctx.fail(p, "cannot include \"" + name + "\": this run has no folder of scene parts");
    const std::filesystem::path file = folder / (name + ".json");
    const Result<std::string> text = read_input_file(file, "scene part", SceneLoader::kMaxFileBytes);
    if (!text) ctx.fail(p, "cannot include \"" + name + "\": " + text.error());
    // Parsed without exceptions: bad text gives a discarded value, which the next test refuses
    // together with anything that is not an object.
    json part = json::parse(text.value(), nullptr, false);
    if (part.is_discarded() || !part.is_object())
      ctx.fail(p, "cannot include \"" + name + "\": " + file.string() + " is not a JSON object");
    if (part.contains("include")) ctx.fail(p, "the included part \"" + name + "\" includes others; parts do not nest");
    for (auto it = part.begin(); it != part.end(); ++it) {
      const std::string& key = it.key();
      if (key == "format" || key == "name") continue;
      if (key == "objects") {
        if (!it->is_array()) ctx.fail(p, "the objects of the included part \"" + name + "\" are not an array");
        for (const json& o : *it) merged_objects.push_back(o);
      } else if (!doc.contains(key)) {
        doc[key] = *it;
      } else if (it->is_object() && doc[key].is_object()) {
        // Joins one level only: an entry that both have is kept whole, not merged inside. `doc`
        // already holds what earlier parts brought, so between two parts the earlier one wins.
        for (auto e = it->begin(); e != it->end(); ++e)
          if (!doc[key].contains(e.key())) doc[key][e.key()] = e.value();
      } else if (it->is_array() && doc[key].is_array()) {
        // Each part goes in front of what is gathered so far: with parts A and B the list ends as
        // B's entries, A's, then the file's. Objects differ, running A, B, file.
        json joined = *it;
        for (const json& e : doc[key]) joined.push_back(e);
        doc[key] = std::move(joined);
      } else if (key != "screen") {
        ctx.fail("/" + escape_pointer(key), "the included part \"" + name + "\" has a \"" + key + "\" of another kind");
      }
    }
  }
  if (doc.contains("objects") && doc["objects"].is_array())
    for (const json& o : doc["objects"]) merged_objects.push_back(o);
  // Places reported later count in this joined array: after one part with 3 objects, the file's
  // first object is /objects/3.
  doc["objects"] = std::move(merged_objects);
  // Has to go, because `build_scene` checks the keys next and does not know "include".
  doc.erase("include");
}

// The JSON of a scene text, or the syntax error with its line and column.
Result<json> parse_scene_text(std::string_view text, const std::string& name) {
  json doc;
  PlacedParser parser(doc);
  try {
    json::sax_parse(text, &parser);
  } catch (const json::exception& e) {
    // Turn the byte offset into a line and column.
    std::size_t line = 1, col = 1;
    for (std::size_t i = 0; i + 1 < parser.error_byte && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    std::string what = e.what();
    // The library's message opens with a bracketed exception id, and a syntax error also with a
    // place of its own. Both are cut, since the line and column are given in front; other messages
    // lose only the id.
    if (auto pos = what.find("syntax error"); pos != std::string::npos) what = what.substr(pos);
    else if (auto end = what.find("] "); what.rfind("[json.exception.", 0) == 0 && end != std::string::npos)
      what = what.substr(end + 2);
    return Error{name + ": line " + std::to_string(line) + ", column " + std::to_string(col) + ": " + what};
  }
  return doc;
}

// Builds the scene of `doc` into `ctx`'s scene; refuses the file with SceneError.
void build_scene(json& doc, SceneContext& ctx) {
  if (!doc.is_object()) ctx.fail("", "a scene file is a JSON object with \"objects\"");
  if (const auto deep = too_deep(doc))
    ctx.fail(*deep, "nested more than " + std::to_string(kMaxNesting) + " levels deep (no scene needs that many)");
  if (doc.contains("include")) merge_includes(doc, ctx);
  auto& reg = Registry::get();
  // Each registered section's name is a legal top-level key. A section that no layer registered is
  // therefore refused as unknown, not skipped.
  std::set<std::string> allowed = {"format", "name", "objects"};
  for (const auto& [n, s] : reg.sections) allowed.insert(n);
  ctx.check_keys(doc, allowed, "", "the scene");
  if (doc.contains("format") && doc["format"] != 1)
    ctx.fail("/format", "this build reads scene format 1, the file says " + doc["format"].dump());
  using Phase = SceneLoader::SectionPhase;
  // Runs before any object exists, so handlers here cannot refer to objects, but assets they put
  // into `ctx` are found when the fields are set.
  for (const auto& [n, s] : reg.sections)
    if (s.phase == Phase::BeforeObjects && doc.contains(n)) s.handler(doc[n], ctx, "/" + escape_pointer(n));
  Builder b{ctx, {}, {}};
  if (doc.contains("objects")) {
    const json& objs = doc["objects"];
    if (!objs.is_array()) ctx.fail("/objects", "expected an array of objects");
    for (std::size_t i = 0; i < objs.size(); ++i) b.build(objs[i], nullptr, pointer_at(std::string("/objects"), i));
  }
  // Only now, with the whole tree built, can every path in a field be looked up. The late sections
  // follow and see the fields already set.
  b.apply_fields();
  for (const auto& [n, s] : reg.sections)
    if (s.phase == Phase::AfterObjects && doc.contains(n)) s.handler(doc[n], ctx, "/" + escape_pointer(n));
  // Last of all, so no root is switched on while fields or sections are still to come. Roots
  // follow the order of the file, and one with "active": false stays off.
  for (auto& [root, active] : b.activation) root->set_active(active);
}

}  // namespace

Result<int> SceneLoader::load_text(Engine& engine, std::string_view text, std::string name, std::filesystem::path base) {
  // Parsed before a scene is created, so a syntax error leaves nothing to undo.
  json doc = GR_TRY(parse_scene_text(text, name));
  // Noted before `create_scene`, so that `undo` can name the scene that was active until now.
  const int previous_scene = engine.active_scene();
  const int scene = engine.create_scene(name);
  SceneContext ctx(engine, scene, name, std::move(base));
  // A refusal is the file's error; any other exception is a fault of the code and goes on to the
  // caller. Either way what the file made goes again and the scene that was active stays so.
  const auto undo = [&] {
    engine.unload_scene(scene);
    engine.set_active_scene(previous_scene);
  };
  try {
    build_scene(doc, ctx);
  } catch (const SceneError& refused) {
    undo();
    return Error{refused.what()};
  } catch (...) {
    undo();
    throw;
  }
  return scene;
}

Result<int> SceneLoader::load_file(Engine& engine, const std::filesystem::path& file) {
  const Result<std::string> text = read_input_file(file, "scene file", kMaxFileBytes);
  if (!text) return text.take_error();
  // The file's path becomes the scene's name and the start of each refusal; its folder is passed
  // on as the base.
  return load_text(engine, text.value(), file.string(), file.parent_path());
}

std::optional<Color> parse_hex_colour(std::string_view s) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
  float ch[4] = {1, 1, 1, 1};
  // Takes the digits in pairs; with a length of 7 or 9, `i + 2` stays inside the string. "#ff8000"
  // gives 255, 128 and 0, so (1, 0.502, 0), and alpha keeps its 1.
  for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
    const int hi = hex_digit(s[i + 1]), lo = hex_digit(s[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  return Color{ch[0], ch[1], ch[2], ch[3]};
}

}  // namespace gr
