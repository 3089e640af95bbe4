#pragma once
// A Java object on the desktop: the stand-in behind a handle.
//
// On the phone the bridge reaches real Java objects; on the desktop each Java class the system
// uses has a C++ stand-in (see JavaClass and the desktop/ folder). An object answers instance
// calls and field reads by name. Stand-ins throw JavaException for Java failures (an unknown
// method is "java.lang.NoSuchMethodError"); the bridge turns any other exception into
// "java.lang.RuntimeException". Stand-ins are called on the engine's main thread only.
#include <span>
#include <string>
#include <string_view>

#include "platform/java/JavaData.h"

namespace gr {

class JavaObject {
 public:
  virtual ~JavaObject() = default;

  // The Java class name, e.g. "android.app.Application".
  virtual std::string java_class() const = 0;
  virtual JavaData call(std::string_view method, std::span<const JavaData> args) = 0;
  virtual JavaData get_field(std::string_view field) = 0;
};

}  // namespace gr
