#pragma once
// Desktop stand-in for the host activity (org.glyphreel.player.GlyphreelActivity), the object in
// the player class's static field `currentActivity`.
//
// It answers getApplicationContext (always the same application object), getPackageName and
// getPackageManager (always the same package manager).
// The intents of publishing, the settings page and the font picker (startActivity,
// startActivityForResult) and the package manager (getPackageManager) are added here as their
// features arrive: register further methods in the constructor.
#include <memory>
#include <string>

#include "platform/java/StandInObject.h"
#include "platform/java/desktop/ApplicationContextStandIn.h"
#include "platform/java/desktop/PackageManagerStandIn.h"

namespace gr {

class ActivityStandIn : public StandInObject {
 public:
  explicit ActivityStandIn(std::string package_name,
                           std::shared_ptr<PackageManagerStandIn> package_manager = nullptr);

  const std::shared_ptr<ApplicationContextStandIn>& application_context() const {
    return application_;
  }

 private:
  std::shared_ptr<ApplicationContextStandIn> application_;
  std::shared_ptr<PackageManagerStandIn> package_manager_;
};

}  // namespace gr
