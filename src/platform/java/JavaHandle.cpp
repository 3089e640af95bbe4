/*
 * Checks that a handle is of the right kind, then forwards the call by name to the shared bridge
 * state. Destruction and move assignment both go through reset(), which reports the handle's
 * number to the state while the class or object is still held. The variants that return a handle
 * run the plain call first and then take the handle out of its JavaValue.
 */
#include "platform/java/JavaHandle.h"

#include "platform/java/JavaBridgeState.h"
#include "platform/java/JavaClass.h"
#include "platform/java/JavaException.h"
#include "platform/java/JavaObject.h"
#include "platform/java/JavaValue.h"

#include <utility>

namespace gr {

JavaHandle::JavaHandle(std::shared_ptr<JavaBridgeState> state, std::shared_ptr<JavaClass> java_class,
                       std::shared_ptr<JavaObject> object, std::uint64_t id)
    : state_(std::move(state)), class_(std::move(java_class)), object_(std::move(object)), id_(id) {}

JavaHandle::~JavaHandle() { reset(); }

// The moved-from pointers become empty, so the other handle counts as null and its destructor
// releases nothing. The number needs std::exchange because moving an integer would leave it in
// place.
JavaHandle::JavaHandle(JavaHandle&& other) noexcept
    : state_(std::move(other.state_)),
      class_(std::move(other.class_)),
      object_(std::move(other.object_)),
      id_(std::exchange(other.id_, 0)) {}

JavaHandle& JavaHandle::operator=(JavaHandle&& other) noexcept {
  // Without this test, self-assignment would release the reference and then move from emptied
  // members.
  if (this != &other) {
    // The old reference goes back here, after the new one was taken: in `h =
    // h.call_object("next")` both are live for a moment.
    reset();
    state_ = std::move(other.state_);
    class_ = std::move(other.class_);
    object_ = std::move(other.object_);
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

// A second call finds state_ empty and does nothing, so an explicit reset() followed by the
// destructor releases once.
void JavaHandle::reset() {
  if (state_ && !is_null()) {
    // Journalling allocates; a failure to record the release must not escape a destructor.
    try {
      // Must run before the members are cleared below, since java_class() and is_class() read
      // them.
      state_->release(id_, java_class(), is_class());
    } catch (...) {
      --state_->live_handles;
    }
  }
  state_.reset();
  class_.reset();
  object_.reset();
  id_ = 0;
}

std::string JavaHandle::java_class() const {
  if (class_) return class_->java_name();
  if (object_) return object_->java_class();
  return {};
}

// Compares the objects behind the handles, not the handle numbers, so #3 and #7 on one object
// match. Two null handles match as well.
bool JavaHandle::same_as(const JavaHandle& other) const {
  return class_ == other.class_ && object_ == other.object_;
}

// Null is tested first because is_class() is false for a null handle, which would otherwise pass
// as an object.
void JavaHandle::require_object(std::string_view member) const {
  if (is_null())
    throw JavaException("java.lang.NullPointerException",
                        "call of " + std::string(member) + " on a null reference");
  if (is_class())
    throw JavaException("java.lang.IncompatibleClassChangeError",
                        std::string(member) + " is an instance member but " + java_class() +
                            " is a class handle: use call_static/get_static");
}

// A null handle is not a class handle either; testing null first keeps it from being reported as
// an object with an empty class name.
void JavaHandle::require_class(std::string_view member) const {
  if (is_null())
    throw JavaException("java.lang.NullPointerException",
                        "static call of " + std::string(member) + " on a null class reference");
  if (!is_class())
    throw JavaException("java.lang.IncompatibleClassChangeError",
                        std::string(member) + " is a static member but the handle is a " +
                            java_class() + " object: use call/get_field");
}

JavaValue JavaHandle::call(std::string_view method, std::vector<JavaData> args) const {
  // A default, moved-from or reset handle has no state_, so the check has to come before the
  // dereference.
  require_object(method);
  return state_->call(object_, method, args);
}

// The method has already run when take_object() rejects a plain result such as an int; a null
// result gives a null handle.
JavaHandle JavaHandle::call_object(std::string_view method, std::vector<JavaData> args) const {
  return call(method, std::move(args)).take_object();
}

JavaValue JavaHandle::get_field(std::string_view field) const {
  require_object(field);
  return state_->get_field(object_, field);
}

JavaValue JavaHandle::call_static(std::string_view method, std::vector<JavaData> args) const {
  require_class(method);
  return state_->call_static(class_, method, args);
}

JavaHandle JavaHandle::call_static_object(std::string_view method,
                                          std::vector<JavaData> args) const {
  return call_static(method, std::move(args)).take_object();
}

JavaValue JavaHandle::get_static(std::string_view field) const {
  require_class(field);
  return state_->get_static(class_, field);
}

JavaHandle JavaHandle::get_static_object(std::string_view field) const {
  return get_static(field).take_object();
}

}  // namespace gr
