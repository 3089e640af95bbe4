/*
 * Maintains the object tree and tells the engine when components start or stop being active. A
 * change of flag or parent first measures the effective activity, then edits the tree, then hands
 * the old answer to `update_activation`, which passes any difference down the subtree. Sibling
 * order lives in the parent's child list, or in the engine's root list for an object without a
 * parent. Components enter through `attach`, and from then on reach the engine and the transform
 * through their owner.
 */
#include "platform/engine/GameObject.h"

#include <algorithm>

#include <stdexcept>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/ObjectLayers.h"
#include "platform/engine/Reflection.h"

namespace gr {

GameObject::GameObject(Engine& engine, ObjectId id, std::string name)
    : engine_(engine), id_(id), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

std::string GameObject::path() const {
  return parent_ ? parent_->path() + "/" + name_ : name_;
}

void GameObject::set_layer(int layer) {
  if (layer < 0 || layer >= kLayerCount)
    throw std::invalid_argument("a layer is a number from 0 to 31, got " + std::to_string(layer));
  layer_ = layer;
}

// The match is exact and case-sensitive: "UI" gives a layer, "ui" gives nullopt.
std::optional<int> layer_named(std::string_view name) {
  if (name == "Default") return kDefaultLayer;
  if (name == "UI") return kUiLayer;
  if (name == "EditorOnly") return kEditorOnlyLayer;
  return std::nullopt;
}

bool GameObject::active_in_hierarchy() const {
  for (const GameObject* o = this; o; o = o->parent_)
    if (!o->active_) return false;
  return true;
}

void GameObject::set_active(bool active) {
  if (active == active_) return;
  // Read before the flag changes. Under an inactive parent it is false both before and after, so
  // only the flag is stored and no component is told.
  const bool was = active_in_hierarchy();
  active_ = active;
  update_activation(was);
}

void GameObject::update_activation(bool was_active) {
  const bool now = active_in_hierarchy();
  if (was_active == now) return;
  // Walk the subtree whose activity follows this object (children that are themselves inactive
  // stay as they are).
  std::vector<GameObject*> stack{this};
  while (!stack.empty()) {
    GameObject* o = stack.back();
    stack.pop_back();
    // The starting object is exempt because `set_active(false)` has already cleared its own flag,
    // yet its components must still be told.
    if (o != this && !o->active_) continue;
    if (!now) engine_.object_deactivated(*o);
    // Loops over a copy of the pointers: the calls below can run component code that adds
    // components, and growing `components_` would invalidate a direct iteration.
    for (auto& c : std::vector<Component*>([&] {
           std::vector<Component*> v;
           for (auto& p : o->components_) v.push_back(p.get());
           return v;
         }())) {
      if (now)
        engine_.component_activated(*c);
      else
        engine_.component_deactivated(*c);
    }
    // Children go on the stack after the calls above, so an object's components are told before
    // those of its descendants. The last child is taken first.
    for (GameObject* child : o->children_) stack.push_back(child);
  }
}

void GameObject::set_parent(GameObject* parent, bool keep_world_position) {
  if (parent == parent_) return;
  // Starts at the new parent itself, so making an object its own parent is refused too. It throws
  // before anything has been changed.
  for (GameObject* p = parent; p; p = p->parent_)
    if (p == this) throw std::invalid_argument("cannot make '" + name_ + "' a child of its own descendant '" + parent->name_ + "'");
  // Must be read while the old parent is still in place; only this position is put back
  // afterwards.
  const Vec3 world = transform_.position();
  const bool was = active_in_hierarchy();
  if (parent_)
    std::erase(parent_->children_, this);
  else
    std::erase(engine_.scene_roots_, this);
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    // The whole tree joins the parent's scene: a descendant made a root later stays there.
    std::vector<GameObject*> tree{this};
    while (!tree.empty()) {
      GameObject* o = tree.back();
      tree.pop_back();
      o->scene_ = parent_->scene_;
      tree.insert(tree.end(), o->children_.begin(), o->children_.end());
    }
  } else {
    engine_.scene_roots_.push_back(this);
  }
  if (keep_world_position) transform_.set_position(world);
  // Comes last, so component code called from here sees the new parent, scene and position.
  update_activation(was);
}

int GameObject::sibling_index() const {
  const auto& list = parent_ ? parent_->children_ : engine_.scene_roots_;
  auto it = std::find(list.begin(), list.end(), this);
  return static_cast<int>(it - list.begin());
}

void GameObject::set_sibling_index(int index) {
  auto& list = parent_ ? parent_->children_ : engine_.scene_roots_;
  // Removed first, so the index counts among the remaining siblings. In A, B, C, moving A to 1
  // gives B, A, C; moving it to 2 reaches the end of the two left and appends, as does any
  // negative index.
  std::erase(list, this);
  if (index < 0 || index >= static_cast<int>(list.size()))
    list.push_back(this);
  else
    list.insert(list.begin() + index, this);
}

// Takes one name per round: "Panel/Title" looks for "Panel" here, then "Title" below it. The first
// live child with the name is followed without going back, even if a later namesake holds the
// rest. An empty path gives this object.
GameObject* GameObject::find_child(std::string_view path) const {
  const GameObject* at = this;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (GameObject* child : at->children_)
      if (!child->destroy_pending_ && child->name_ == part) {
        next = child;
        break;
      }
    if (!next) return nullptr;
    at = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<GameObject*>(at);
}

void GameObject::attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  // The owner is set before registration because `transform()` and `engine()` go through it.
  c.object_ = this;
  components_.push_back(std::move(component));
  engine_.register_component(c);
}

Component& GameObject::add_component(std::string_view type_name) {
  const ComponentClass& cls = ComponentRegistry::instance().require(type_name);
  std::unique_ptr<Component> c = cls.create();
  Component& ref = *c;
  attach(std::move(c));
  return ref;
}

Component* GameObject::get_component(std::string_view type_name) const {
  const ComponentClass* cls = ComponentRegistry::instance().find(type_name);
  for (const auto& c : components_) {
    if (c->destroy_pending_) continue;
    // An unregistered type is compared by `type_name()`, which falls back to the demangled C++
    // name, so it can still be found by that.
    if (cls ? cls->is_instance(*c) : c->type_name() == type_name) return c.get();
  }
  return nullptr;
}

// ---- Component ------------------------------------------------------------------------------

Transform& Component::transform() const { return object_->transform(); }
Engine& Component::engine() const { return object_->engine(); }

void Component::set_enabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  if (enabled_) {
    // Under an inactive object only the flag is kept; the engine is told later, when
    // `update_activation` reaches the object.
    if (object_->active_in_hierarchy()) engine().component_activated(*this);
  } else {
    engine().component_deactivated(*this);
  }
}

bool Component::is_active_and_enabled() const {
  return enabled_ && !destroy_pending_ && object_->active_in_hierarchy();
}

std::string Component::type_name() const {
  if (const ComponentClass* cls = ComponentRegistry::instance().find(typeid(*this))) return cls->name;
  return detail::demangle(typeid(*this));
}

std::string Component::describe() const { return type_name() + " on '" + object_->path() + "'"; }

RoutineId Component::start_routine(Routine routine) {
  // The text is built once, at the start, so it keeps the path the object had then, even after a
  // rename or a move.
  const std::string label = describe();
  return engine().start_routine({id_, object_->id(), label}, std::move(routine));
}

void Component::stop_routine(RoutineId id) { engine().stop_routine(id); }
void Component::stop_all_routines() { engine().stop_routines_of(id_); }

}  // namespace gr
