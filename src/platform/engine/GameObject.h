#pragma once
// A scene object: a name, an active flag, a place in the object tree, a transform and components.
//
// Objects are owned by the engine; the tree holds plain pointers that stay valid until the end of
// the frame in which an object is destroyed. Keep `ObjectRef` ids across frames.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Value.h"

namespace gr {

class Engine;

class GameObject {
 public:
  GameObject(Engine& engine, ObjectId id, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  ObjectId id() const { return id_; }
  ObjectRef ref() const { return {id_}; }
  Engine& engine() const { return engine_; }
  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  // Slash-separated names from the scene root: "Canvas/Panel/Title".
  std::string path() const;
  int scene() const { return scene_; }

  bool active_self() const { return active_; }

  // The object's layer (0..31, ObjectLayers.h): cameras draw only the layers of their culling mask,
  // and an object left out takes its children with it.
  int layer() const { return layer_; }
  // Throws std::invalid_argument outside 0..31.
  void set_layer(int layer);
  bool active_in_hierarchy() const;
  // Activating calls awake/on_enable of components that become active; deactivating calls
  // on_disable and stops every routine running on this object and its descendants.
  void set_active(bool active);

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  // Re-parents (nullptr: a root of its scene), appended last among the new siblings.
  void set_parent(GameObject* parent, bool keep_world_position = false);
  int sibling_index() const;
  void set_sibling_index(int index);
  void set_as_last_sibling() { set_sibling_index(-1); }
  // Finds a descendant by a slash-separated path of names ("Panel/Title").
  GameObject* find_child(std::string_view path) const;

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }

  template <class T, class... Args>
  T& add_component(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    attach(std::move(owned));
    return ref;
  }
  // Adds a component of a registered type by name; throws when the name is unknown.
  Component& add_component(std::string_view type_name);

  // The first component of type T (or derived from it), or nullptr.
  template <class T>
  T* get_component() const {
    for (const auto& c : components_)
      if (!c->destroy_pending_)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* get_component_in_children() const {
    if (auto* t = get_component<T>()) return t;
    for (GameObject* child : children_)
      if (auto* t = child->get_component_in_children<T>()) return t;
    return nullptr;
  }
  // The first component whose registered type name is `type_name`, or nullptr.
  Component* get_component(std::string_view type_name) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  bool destroy_pending() const { return destroy_pending_; }

 private:
  friend class Engine;
  void attach(std::unique_ptr<Component> component);
  void update_activation(bool was_active);

  Engine& engine_;
  ObjectId id_;
  std::string name_;
  bool active_ = true;
  int layer_ = 0;
  bool destroy_pending_ = false;
  int scene_ = 0;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace gr
