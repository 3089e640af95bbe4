#pragma once
// Copies of object trees: templates that scenes keep (often inactive) and turn into live items.
//
// `instantiate` copies the object, its descendants, their transforms (local position, rotation,
// scale, rect layout), active flags and components. A component is copied through its registered
// fields (the reflection table): a new component of the same registered type gets each field's
// value. References that point into the copied tree (an object or component of the source tree,
// also inside arrays) are pointed at the copy's counterpart; references to anything outside stay
// as they are. State that a type keeps outside its fields (a state graph's states) is copied by
// the hook its layer registers with `register_component_copy`.
//
// The copy wakes (awake, on_enable) only after the whole tree is built and every reference is
// mapped, like an object of a scene file, and only if the source's root is active itself and the
// new parent is active. A component type that is not registered cannot be copied: ReflectionError
// naming it, and nothing of the copy is left behind. Main thread only.
#include <functional>
#include <typeindex>
#include <unordered_map>

#include "platform/engine/Value.h"

namespace gr {

class Component;
class GameObject;

// Source id -> copy, for the objects and components of one copied tree.
struct ObjectCopyMap {
  std::unordered_map<ObjectId, GameObject*> objects;
  std::unordered_map<ComponentId, Component*> components;

  ObjectRef map(ObjectRef source) const;
  ComponentRef map(ComponentRef source) const;
  // The value with every object and component reference mapped (arrays element by element).
  Value map(const Value& source) const;
};

// Copies what `from` keeps beyond its registered fields into `to` (same type); runs after the
// fields of every component in the tree were copied and mapped.
using ComponentCopy = std::function<void(const Component& from, Component& to, const ObjectCopyMap& map)>;
void register_component_copy(std::type_index type, ComponentCopy copy);

// A copy of `source` and its subtree under `parent` (nullptr: a root of the parent's scene, or of
// the source's scene when there is no parent), appended last among its new siblings. With `wake`
// false the copy's root stays inactive, for a caller that places it before it wakes.
GameObject& instantiate(const GameObject& source, GameObject* parent = nullptr, bool wake = true);

}  // namespace gr
