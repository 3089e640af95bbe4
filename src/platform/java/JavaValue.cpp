/*
 * Holds a result in one of two members, and a non-null object_ decides which one counts. Plain
 * reads go through plain(), objects leave through take_object().
 */
#include "platform/java/JavaValue.h"

#include "platform/java/JavaException.h"

namespace gr {

JavaValue::JavaValue(JavaData plain) : data_(std::move(plain)) {
  // Tests data_, since the parameter has been moved from by now.
  if (data_.kind() == JavaKind::Object)
    throw std::logic_error("JavaValue: an object result must come with its handle");
}

JavaValue::JavaValue(JavaHandle object) : object_(std::move(object)) {}

// Beside an object data_ is null, so the handle must be asked first.
JavaKind JavaValue::kind() const { return object_ ? JavaKind::Object : data_.kind(); }

const JavaData& JavaValue::plain() const {
  if (object_)
    throw JavaException("java.lang.ClassCastException",
                        object_.java_class() + " object cannot be read as a plain value");
  return data_;
}

JavaHandle JavaValue::take_object() {
  // For a null result this moves out an empty handle. Once an object is taken, the value reads as
  // null.
  if (object_ || data_.is_null()) return std::move(object_);
  throw JavaException("java.lang.ClassCastException",
                      std::string(java_kind_name(data_.kind())) + " cannot be read as object");
}

}  // namespace gr
