#pragma once
// The result of a bridge call: a plain value, or an object together with the handle the bridge
// took on it. Move-only, because the object handle is. Reading the wrong kind throws
// "java.lang.ClassCastException" (see JavaData). Keep the value (or the handle taken out of it)
// only as long as the request needs it: an object result is a live handle.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/java/JavaData.h"
#include "platform/java/JavaHandle.h"

namespace gr {

class JavaValue {
 public:
  JavaValue() = default;  // null (also the result of a void method)
  explicit JavaValue(JavaData plain);
  explicit JavaValue(JavaHandle object);

  JavaKind kind() const;
  bool is_null() const { return kind() == JavaKind::Null; }

  bool as_bool() const { return plain().as_bool(); }
  std::int32_t as_int() const { return plain().as_int(); }
  std::int64_t as_long() const { return plain().as_long(); }
  float as_float() const { return plain().as_float(); }
  double as_double() const { return plain().as_double(); }
  const std::string& as_string() const { return plain().as_string(); }
  const std::vector<std::string>& as_string_array() const { return plain().as_string_array(); }
  const JavaData::Bytes& as_bytes() const { return plain().as_bytes(); }

  // The object's handle, moved out (null for a null result); other kinds throw.
  JavaHandle take_object();

 private:
  // The plain value; throws when the result is an object.
  const JavaData& plain() const;

  JavaData data_;
  JavaHandle object_;
};

}  // namespace gr
