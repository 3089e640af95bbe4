#pragma once
// A plain Java value as it crosses the bridge: an argument of a call, or what a desktop stand-in
// returns before the bridge turns it into a JavaValue for the caller.
//
// Kinds: null, boolean, int (32 bit), long (64 bit), float, double, String, String[], byte[] and
// object. An object held here is borrowed: a JavaData made from a JavaHandle does not take a handle
// of its own, the way JNI passes jobject arguments. Dangers: an integer literal is an int; write
// `std::int64_t{5}` for a long. Reading a value as the wrong kind throws a JavaException
// ("java.lang.ClassCastException") naming both kinds.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace gr {

class JavaObject;
class JavaHandle;

enum class JavaKind { Null, Boolean, Int, Long, Float, Double, String, StringArray, ByteArray, Object };

// "null", "boolean", "int", ..., "String[]", "byte[]", "object".
std::string_view java_kind_name(JavaKind kind);

class JavaData {
 public:
  using Bytes = std::vector<std::uint8_t>;

  JavaData() = default;  // null
  JavaData(std::nullptr_t) {}
  JavaData(bool value) : value_(value) {}
  JavaData(std::int32_t value) : value_(value) {}
  JavaData(std::int64_t value) : value_(value) {}
  JavaData(float value) : value_(value) {}
  JavaData(double value) : value_(value) {}
  JavaData(const char* value) : value_(std::string(value)) {}
  JavaData(std::string value) : value_(std::move(value)) {}
  JavaData(std::string_view value) : value_(std::string(value)) {}
  JavaData(std::vector<std::string> value) : value_(std::move(value)) {}
  JavaData(Bytes value) : value_(std::move(value)) {}
  // A desktop object; a null pointer is Java null.
  JavaData(std::shared_ptr<JavaObject> object);
  // Borrows the object of `handle` (a null handle is Java null). A class handle cannot be passed.
  JavaData(const JavaHandle& handle);
  // Any other pointer would quietly become a boolean.
  template <typename T>
  JavaData(T*) = delete;

  JavaKind kind() const;
  bool is_null() const { return kind() == JavaKind::Null; }

  bool as_bool() const;
  std::int32_t as_int() const;
  // An int widens to a long, as Java does for arguments.
  std::int64_t as_long() const;
  float as_float() const;
  double as_double() const;
  const std::string& as_string() const;
  const std::vector<std::string>& as_string_array() const;
  const Bytes& as_bytes() const;
  // Null gives a null pointer; any other kind but object throws.
  const std::shared_ptr<JavaObject>& as_object() const;

  // Java-like text for journals: null, true, 5, 5L, 1.5f, 1.5, "text", {"a", "b"}, byte[3],
  // <class.Name>.
  std::string describe() const;

 private:
  [[noreturn]] void wrong_kind(JavaKind wanted) const;

  std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string,
               std::vector<std::string>, Bytes, std::shared_ptr<JavaObject>>
      value_;
};

}  // namespace gr
