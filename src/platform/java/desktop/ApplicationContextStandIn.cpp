/*
 * Holds the app's package id and answers getPackageName with it, both to Java-style calls and
 * through the C++ accessor.
 */
#include "platform/java/desktop/ApplicationContextStandIn.h"

#include "platform/java/JavaNames.h"

namespace gr {

ApplicationContextStandIn::ApplicationContextStandIn(std::string package_name)
    : StandInObject(std::string(java_names::kApplicationClass)),
      package_name_(std::move(package_name)) {
  method("getPackageName", 0, [this](auto) { return JavaData(package_name_); });
}

}  // namespace gr
