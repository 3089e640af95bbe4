/*
 * Copies an object tree in passes: first the objects and empty components, then the field values,
 * then the registered hooks. The first pass fills a map from source ids to copies, and the later
 * passes use it to redirect references that point into the tree. The root stays inactive
 * throughout, and an exception destroys it before reaching the caller.
 */
#include "platform/engine/ObjectCopy.h"

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"

namespace gr {
namespace {

// A static inside a function is built on first use, so registration works even from another file's
// static initialiser.
std::unordered_map<std::type_index, ComponentCopy>& copy_hooks() {
  static std::unordered_map<std::type_index, ComponentCopy> hooks;
  return hooks;
}

// None counts as a possible reference, so such a value goes through the map, which returns
// anything that is not a reference unchanged.
bool holds_references(ValueKind kind, ValueKind element_kind) {
  auto reference = [](ValueKind k) { return k == ValueKind::Object || k == ValueKind::Component || k == ValueKind::None; };
  return kind == ValueKind::Object || kind == ValueKind::Component || kind == ValueKind::None ||
         (kind == ValueKind::Array && reference(element_kind));
}

struct CopiedComponent {
  const Component* from;
  Component* to;
  const ComponentClass* cls;
};

// Builds structure only and notes each component pair in `copied`. Field values must wait, because
// a field may refer to an object that this walk has not reached yet.
void copy_tree(const GameObject& from, GameObject& to, ObjectCopyMap& map, std::vector<CopiedComponent>& copied) {
  map.objects[from.id()] = &to;
  to.transform().copy_local_from(from.transform());
  to.set_layer(from.layer());
  for (const auto& c : from.components()) {
    // A skipped component never enters the map, so references to it keep pointing at the source;
    // the same holds for skipped children.
    if (c->destroy_pending()) continue;
    const ComponentClass* cls = ComponentRegistry::instance().class_of(*c);
    if (!cls || !cls->create)
      throw ReflectionError("'" + from.path() + "' cannot be copied: its component " + detail::demangle(typeid(*c)) +
                            " is not a registered type");
    Component& copy = to.add_component(cls->name);
    map.components[c->id()] = &copy;
    copied.push_back({c.get(), &copy, cls});
  }
  for (const GameObject* child : from.children()) {
    if (child->destroy_pending()) continue;
    GameObject& child_copy = to.engine().create_object(child->name(), &to);
    child_copy.set_active(child->active_self());
    copy_tree(*child, child_copy, map, copied);
  }
}

}  // namespace

ObjectRef ObjectCopyMap::map(ObjectRef source) const {
  // An id that is not in the map lies outside the copied tree, and its reference is returned as it
  // came.
  auto it = objects.find(source.id);
  return it == objects.end() ? source : it->second->ref();
}

ComponentRef ObjectCopyMap::map(ComponentRef source) const {
  auto it = components.find(source.id);
  return it == components.end() ? source : it->second->ref();
}

Value ObjectCopyMap::map(const Value& source) const {
  switch (source.kind()) {
    case ValueKind::Object: return map(source.as_object());
    case ValueKind::Component: return map(source.as_component());
    case ValueKind::Array: {
      Value::Array out;
      out.reserve(source.as_array().size());
      // Calls itself for each element, so arrays within arrays are mapped too.
      for (const Value& v : source.as_array()) out.push_back(map(v));
      return out;
    }
    default: return source;
  }
}

void register_component_copy(std::type_index type, ComponentCopy copy) { copy_hooks()[type] = std::move(copy); }

GameObject& instantiate(const GameObject& source, GameObject* parent, bool wake) {
  Engine& engine = source.engine();
  GameObject& root = engine.create_object(source.name(), parent, parent ? parent->scene() : source.scene());
  root.set_active(false);  // nothing wakes before the whole copy stands
  try {
    ObjectCopyMap map;
    std::vector<CopiedComponent> copied;
    copy_tree(source, root, map, copied);
    // Runs after copy_tree has finished, when the map knows every copied object and component.
    for (const CopiedComponent& c : copied)
      for (const auto& field : c.cls->fields) {
        Value v = field.get(*c.from);
        if (holds_references(field.kind, field.element_kind)) v = map.map(v);
        c.cls->set(*c.to, field.name, v);
      }
    for (const CopiedComponent& c : copied) {
      auto hook = copy_hooks().find(std::type_index(typeid(*c.from)));
      if (hook != copy_hooks().end()) hook->second(*c.from, *c.to, map);
    }
  } catch (...) {
    engine.destroy(root);
    throw;
  }
  // The source's own flag decides, so a copy of an inactive template stays inactive even with
  // `wake` true.
  if (wake) root.set_active(source.active_self());
  return root;
}

}  // namespace gr
