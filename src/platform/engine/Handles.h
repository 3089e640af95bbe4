#pragma once
// Typed handles to components and objects that resolve through the running engine and answer
// nothing once their target is gone (end of the frame in which it was destroyed).
//
//   Ref<Camera> cam;            // a field: set from scene data or code
//   if (cam) cam->render();     // `->` throws MissingReference when unset or gone, which the
//                               // engine logs and which ends the current step
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "platform/engine/Value.h"

namespace gr {

class Component;
class GameObject;

struct MissingReference : std::runtime_error {
  using std::runtime_error::runtime_error;
};

namespace detail {
Component* resolve_component(ComponentId id);
ComponentId component_id(const Component& component);
GameObject* resolve_object(ObjectId id);
std::string demangle(const std::type_info& type);
}  // namespace detail

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) : id_(target ? detail::component_id(*target) : 0) {}
  Ref(T& target) : id_(detail::component_id(target)) {}
  explicit Ref(ComponentRef ref) : id_(ref.id) {}

  T* get() const {
    if (!id_) return nullptr;
    return dynamic_cast<T*>(detail::resolve_component(id_));
  }
  explicit operator bool() const { return get() != nullptr; }
  T* operator->() const {
    T* t = get();
    if (!t) throw MissingReference("the " + detail::demangle(typeid(T)) + " reference is not set or its object is gone");
    return t;
  }
  T& operator*() const { return *operator->(); }
  ComponentRef ref() const { return {id_}; }
  ComponentId id() const { return id_; }
  friend bool operator==(const Ref&, const Ref&) = default;

 private:
  ComponentId id_ = 0;
};

// A scene-object handle with the same rules.
class ObjectHandle {
 public:
  ObjectHandle() = default;
  ObjectHandle(std::nullptr_t) {}
  ObjectHandle(GameObject* object);
  ObjectHandle(ObjectRef ref) : id_(ref.id) {}

  GameObject* get() const { return id_ ? detail::resolve_object(id_) : nullptr; }
  explicit operator bool() const { return get() != nullptr; }
  GameObject* operator->() const;
  GameObject& operator*() const { return *operator->(); }
  ObjectRef ref() const { return {id_}; }
  friend bool operator==(const ObjectHandle&, const ObjectHandle&) = default;

 private:
  ObjectId id_ = 0;
};

}  // namespace gr
