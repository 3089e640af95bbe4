#pragma once
// Desktop stand-in for the host activity (org.glyphreel.player.GlyphreelActivity), the object in
// the player class's static field `currentActivity`.
//
// It answers getApplicationContext (always the same application object), getPackageName,
// getPackageManager (always the same package manager) and startActivity(Intent), which hands the
// intent to the desktop's IntentRouter (opener, share sheet, or refused with
// android.content.ActivityNotFoundException; without a router every intent is refused).
// startActivityForResult (the font picker) is added here when its feature arrives.
#include <memory>
#include <string>

#include "platform/java/StandInObject.h"
#include "platform/java/desktop/ApplicationContextStandIn.h"
#include "platform/java/desktop/IntentRouter.h"
#include "platform/java/desktop/PackageManagerStandIn.h"

namespace gr {

class ActivityStandIn : public StandInObject {
 public:
  explicit ActivityStandIn(std::string package_name,
                           std::shared_ptr<PackageManagerStandIn> package_manager = nullptr,
                           std::shared_ptr<IntentRouter> router = nullptr);

  const std::shared_ptr<ApplicationContextStandIn>& application_context() const {
    return application_;
  }

 private:
  std::shared_ptr<ApplicationContextStandIn> application_;
  std::shared_ptr<IntentRouter> router_;
  std::shared_ptr<PackageManagerStandIn> package_manager_;
};

}  // namespace gr
