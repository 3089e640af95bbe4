#pragma once
// A Java class on the desktop: the stand-in registered under the class's Java name.
//
// Answers static calls, static field reads and constructor calls. See JavaObject for the rules on
// failures; StandInClass builds one from a table of functions, which is how most stand-ins are
// written.
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/java/JavaData.h"

namespace gr {

class JavaObject;

class JavaClass {
 public:
  virtual ~JavaClass() = default;

  virtual std::string java_name() const = 0;
  virtual std::shared_ptr<JavaObject> construct(std::span<const JavaData> args) = 0;
  virtual JavaData call_static(std::string_view method, std::span<const JavaData> args) = 0;
  virtual JavaData get_static(std::string_view field) = 0;
};

}  // namespace gr
