#include "platform/java/desktop/ActivityStandIn.h"

#include "platform/java/JavaNames.h"

namespace gr {

ActivityStandIn::ActivityStandIn(std::string package_name)
    : StandInObject(std::string(java_names::kActivityClass)),
      application_(std::make_shared<ApplicationContextStandIn>(std::move(package_name))) {
  method("getApplicationContext", 0, [this](auto) { return JavaData(application_); });
  method("getPackageName", 0, [this](auto) { return JavaData(application_->package_name()); });
}

}  // namespace gr
