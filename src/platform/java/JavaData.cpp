/*
 * Holds one Java value as a variant and converts between it and C++ types. Constructors turn
 * objects and handles into values, the as_ readers hand them back or throw a ClassCastException,
 * and describe() gives the text that the journal stores for arguments. Readers are strict about
 * kind, apart from two widenings and null read as an object.
 */
#include "platform/java/JavaData.h"

#include <charconv>

#include "platform/java/JavaException.h"
#include "platform/java/JavaHandle.h"
#include "platform/java/JavaObject.h"

namespace gr {
namespace {

// Shortest text that reads back to the same number, so journals are stable across runs.
template <typename T>
std::string shortest(T value) {
  // The shortest form of a double needs at most 24 characters, so the buffer cannot run out.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Escapes quotes and backslashes, so the end of a string stays clear in a list: a"b becomes
// "a\"b". Other characters, line breaks included, pass unchanged.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace

std::string_view java_kind_name(JavaKind kind) {
  switch (kind) {
    case JavaKind::Null: return "null";
    case JavaKind::Boolean: return "boolean";
    case JavaKind::Int: return "int";
    case JavaKind::Long: return "long";
    case JavaKind::Float: return "float";
    case JavaKind::Double: return "double";
    case JavaKind::String: return "String";
    case JavaKind::StringArray: return "String[]";
    case JavaKind::ByteArray: return "byte[]";
    case JavaKind::Object: return "object";
  }
  // Reached only for a value outside the enumerators above.
  return "?";
}

// An empty pointer leaves the default value, so it counts as null and not as an object; describe()
// can therefore dereference a stored object without a test.
JavaData::JavaData(std::shared_ptr<JavaObject> object) {
  if (object) value_ = std::move(object);
}

JavaData::JavaData(const JavaHandle& handle) {
  if (handle.is_class())
    throw JavaException("java.lang.IllegalArgumentException",
                        "a class handle (" + handle.java_class() +
                            ") cannot be passed as an object argument");
  // The value shares ownership of the object and keeps no handle, so the object stays alive after
  // the handle is released. A handle without an object gives null.
  if (handle.desktop_object()) value_ = handle.desktop_object();
}

JavaKind JavaData::kind() const {
  // The variant's alternatives are in the order of JavaKind.
  return static_cast<JavaKind>(value_.index());
}

// Throws on every call, which is why the readers have no return after it.
void JavaData::wrong_kind(JavaKind wanted) const {
  throw JavaException("java.lang.ClassCastException",
                      std::string(java_kind_name(kind())) + " cannot be read as " +
                          std::string(java_kind_name(wanted)));
}

bool JavaData::as_bool() const {
  if (auto* v = std::get_if<bool>(&value_)) return *v;
  wrong_kind(JavaKind::Boolean);
}

std::int32_t JavaData::as_int() const {
  if (auto* v = std::get_if<std::int32_t>(&value_)) return *v;
  wrong_kind(JavaKind::Int);
}

// An int is widened, so a stored int 7 reads as 7. The reverse is refused: as_int() throws for a
// long, even a small one.
std::int64_t JavaData::as_long() const {
  if (auto* v = std::get_if<std::int64_t>(&value_)) return *v;
  if (auto* v = std::get_if<std::int32_t>(&value_)) return *v;
  wrong_kind(JavaKind::Long);
}

float JavaData::as_float() const {
  if (auto* v = std::get_if<float>(&value_)) return *v;
  wrong_kind(JavaKind::Float);
}

// A float is widened exactly, so 0.1f reads as about 0.10000000149, not 0.1. Ints are refused.
double JavaData::as_double() const {
  if (auto* v = std::get_if<double>(&value_)) return *v;
  if (auto* v = std::get_if<float>(&value_)) return *v;
  wrong_kind(JavaKind::Double);
}

const std::string& JavaData::as_string() const {
  if (auto* v = std::get_if<std::string>(&value_)) return *v;
  wrong_kind(JavaKind::String);
}

const std::vector<std::string>& JavaData::as_string_array() const {
  if (auto* v = std::get_if<std::vector<std::string>>(&value_)) return *v;
  wrong_kind(JavaKind::StringArray);
}

const JavaData::Bytes& JavaData::as_bytes() const {
  if (auto* v = std::get_if<Bytes>(&value_)) return *v;
  wrong_kind(JavaKind::ByteArray);
}

const std::shared_ptr<JavaObject>& JavaData::as_object() const {
  // The function returns a reference, so the empty pointer given for null has to outlive the call.
  static const std::shared_ptr<JavaObject> null_object;
  if (is_null()) return null_object;
  if (auto* v = std::get_if<std::shared_ptr<JavaObject>>(&value_)) return *v;
  wrong_kind(JavaKind::Object);
}

std::string JavaData::describe() const {
  // Suffixes keep the kinds apart: an int 5 gives 5, a long 5 gives 5L and a float 0.5 gives 0.5f.
  // A double has no suffix, so 2.0 gives 2.
  switch (kind()) {
    case JavaKind::Null: return "null";
    case JavaKind::Boolean: return std::get<bool>(value_) ? "true" : "false";
    case JavaKind::Int: return std::to_string(std::get<std::int32_t>(value_));
    case JavaKind::Long: return std::to_string(std::get<std::int64_t>(value_)) + "L";
    case JavaKind::Float: return shortest(std::get<float>(value_)) + "f";
    case JavaKind::Double: return shortest(std::get<double>(value_));
    case JavaKind::String: return quoted(std::get<std::string>(value_));
    case JavaKind::StringArray: {
      std::string out = "{";
      const auto& items = std::get<std::vector<std::string>>(value_);
      for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += quoted(items[i]);
      }
      return out + "}";
    }
    // Only the size is shown, so three bytes give byte[3] and large buffers do not fill the
    // journal.
    case JavaKind::ByteArray: {
      std::string out = "byte[";
      out += std::to_string(std::get<Bytes>(value_).size());
      return out + "]";
    }
    case JavaKind::Object: {
      // Appended piecewise: GCC 12 warns falsely (-Wrestrict) on "<" + std::string&&.
      std::string out = "<";
      // Just the class name is written, so two objects of one class read the same.
      out += std::get<std::shared_ptr<JavaObject>>(value_)->java_class();
      return out + ">";
    }
  }
  return "?";
}

}  // namespace gr
