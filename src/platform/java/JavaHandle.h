#pragma once
// A handle on a Java class or object, taken through the bridge: the desktop form of a JNI local
// reference. Move-only; releasing it (destruction or reset()) gives the reference back. Handles
// taken one after another as locals are therefore released in the reverse order of taking them,
// also when a call throws on the way; the journal records both events, so tests can check it.
//
// Calls go by name: call/get_field on an object handle, call_static/get_static on a class handle.
// Calling on a null handle throws "java.lang.NullPointerException"; a static call on an object
// handle (or the reverse) throws "java.lang.IncompatibleClassChangeError". Results that are
// objects come back holding a handle of their own (see JavaValue).
//
// A handle keeps the bridge's state alive, so it may outlive the JavaBridge object; it must not
// be shared between threads while in use.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/java/JavaData.h"

namespace gr {

class JavaBridgeState;
class JavaClass;
class JavaObject;
class JavaValue;

class JavaHandle {
 public:
  JavaHandle() = default;  // null
  ~JavaHandle();
  JavaHandle(JavaHandle&& other) noexcept;
  JavaHandle& operator=(JavaHandle&& other) noexcept;
  JavaHandle(const JavaHandle&) = delete;
  JavaHandle& operator=(const JavaHandle&) = delete;

  bool is_null() const { return !class_ && !object_; }
  explicit operator bool() const { return !is_null(); }
  bool is_class() const { return class_ != nullptr; }
  // The class's name, or the object's class; empty for a null handle.
  std::string java_class() const;
  // The handle's number in the journal; 0 for a null handle.
  std::uint64_t id() const { return id_; }
  // Both handles refer to the same Java object or class.
  bool same_as(const JavaHandle& other) const;

  JavaValue call(std::string_view method, std::vector<JavaData> args = {}) const;
  JavaHandle call_object(std::string_view method, std::vector<JavaData> args = {}) const;
  JavaValue get_field(std::string_view field) const;

  JavaValue call_static(std::string_view method, std::vector<JavaData> args = {}) const;
  JavaHandle call_static_object(std::string_view method, std::vector<JavaData> args = {}) const;
  JavaValue get_static(std::string_view field) const;
  JavaHandle get_static_object(std::string_view field) const;

  // Releases now; the handle becomes null.
  void reset();

  // The desktop stand-in behind an object handle (null for class or null handles). For tests and
  // for stand-ins that hand objects to one another.
  const std::shared_ptr<JavaObject>& desktop_object() const { return object_; }
  template <typename T>
  std::shared_ptr<T> desktop() const {
    return std::dynamic_pointer_cast<T>(object_);
  }

 private:
  friend class JavaBridgeState;
  JavaHandle(std::shared_ptr<JavaBridgeState> state, std::shared_ptr<JavaClass> java_class,
             std::shared_ptr<JavaObject> object, std::uint64_t id);

  void require_object(std::string_view member) const;
  void require_class(std::string_view member) const;

  std::shared_ptr<JavaBridgeState> state_;
  std::shared_ptr<JavaClass> class_;
  std::shared_ptr<JavaObject> object_;
  std::uint64_t id_ = 0;
};

}  // namespace gr
