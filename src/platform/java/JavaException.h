#pragma once
// A Java exception that came back through the bridge, as a C++ exception.
//
// Carries the Java class of the exception ("java.lang.NoSuchMethodError") and its message; what()
// is "<class>: <message>", the way Java prints a throwable. Everything that fails inside the
// bridge or inside a desktop stand-in reaches the caller as this type, so callers that let bridge
// failures end their routine (the media-scan request, the pause handler) see one kind of error.
#include <stdexcept>
#include <string>

namespace gr {

class JavaException : public std::runtime_error {
 public:
  JavaException(std::string java_class, std::string message);

  const std::string& java_class() const { return java_class_; }
  const std::string& java_message() const { return java_message_; }

 private:
  std::string java_class_;
  std::string java_message_;
};

}  // namespace gr
