#include "platform/java/desktop/ActivityStandIn.h"

#include "platform/java/JavaNames.h"

namespace gr {

ActivityStandIn::ActivityStandIn(std::string package_name,
                                 std::shared_ptr<PackageManagerStandIn> package_manager)
    : StandInObject(std::string(java_names::kActivityClass)),
      application_(std::make_shared<ApplicationContextStandIn>(package_name)),
      package_manager_(package_manager ? std::move(package_manager)
                                       : std::make_shared<PackageManagerStandIn>(
                                             InstalledApp{package_name, 0, "0"},
                                             std::set<std::string, std::less<>>{})) {
  method("getApplicationContext", 0, [this](auto) { return JavaData(application_); });
  method("getPackageName", 0, [this](auto) { return JavaData(application_->package_name()); });
  method("getPackageManager", 0, [this](auto) { return JavaData(package_manager_); });
}

}  // namespace gr
