#include "platform/java/desktop/ActivityStandIn.h"

#include "platform/java/JavaException.h"
#include "platform/java/JavaNames.h"
#include "platform/java/desktop/IntentStandIn.h"

namespace gr {

ActivityStandIn::ActivityStandIn(std::string package_name,
                                 std::shared_ptr<PackageManagerStandIn> package_manager,
                                 std::shared_ptr<IntentRouter> router)
    : StandInObject(std::string(java_names::kActivityClass)),
      application_(std::make_shared<ApplicationContextStandIn>(package_name)),
      router_(std::move(router)),
      package_manager_(package_manager ? std::move(package_manager)
                                       : std::make_shared<PackageManagerStandIn>(
                                             InstalledApp{package_name, 0, "0"},
                                             std::set<std::string, std::less<>>{})) {
  method("getApplicationContext", 0, [this](auto) { return JavaData(application_); });
  method("getPackageName", 0, [this](auto) { return JavaData(application_->package_name()); });
  method("startActivity", 1, [this](std::span<const JavaData> args) {
    if (args[0].is_null()) throw JavaException("java.lang.NullPointerException", "startActivity: the intent is null");
    auto intent = std::dynamic_pointer_cast<IntentStandIn>(args[0].as_object());
    if (!intent) throw JavaException("java.lang.ClassCastException", "startActivity: the argument is not an Intent");
    if (!router_)
      throw JavaException(std::string(java_names::kActivityNotFound), "No Activity found to handle " + intent->describe());
    router_->start(*intent);
    return JavaData();
  });
  method("getPackageManager", 0, [this](auto) { return JavaData(package_manager_); });
}

}  // namespace gr
