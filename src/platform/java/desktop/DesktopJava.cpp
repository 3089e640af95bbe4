#include "platform/java/desktop/DesktopJava.h"

#include "platform/java/StandInClass.h"
#include "platform/java/desktop/FramewrightVideoStandIn.h"

namespace gr {

DesktopJava::DesktopJava(JavaBridge& bridge, DesktopJavaOptions options)
    : activity_(std::make_shared<ActivityStandIn>(options.package_name)),
      scanner_(std::make_shared<MediaScannerStandIn>(options.data_folder)) {
  auto player = std::make_shared<StandInClass>(std::string(java_names::kPlayerClass));
  player->static_field(std::string(java_names::kCurrentActivity),
                       [activity = activity_] { return JavaData(activity); });
  bridge.register_class(player);
  bridge.register_class(scanner_);
  bridge.register_class(FramewrightVideoStandIn::make_class());
}

}  // namespace gr
