/*
 * Builds the host activity, the intent router and the media scanner from one set of options and
 * registers the Java classes with the bridge. All of it happens in the constructor: the activity
 * is built around the router, and the player class hands that activity out through its static
 * field. The same objects stay in members, so the accessors show what calls from the Java side
 * have changed.
 */
#include "platform/java/desktop/DesktopJava.h"

#include "platform/java/StandInClass.h"
#include "platform/java/desktop/ClipboardBridgeStandIn.h"
#include "platform/java/desktop/FramewrightVideoStandIn.h"
#include "platform/java/desktop/GetThumbnailStandIn.h"
#include "platform/java/desktop/IntentStandIn.h"
#include "platform/java/desktop/PermissionPluginStandIn.h"
#include "platform/java/desktop/UriStandIn.h"

namespace gr {

// Members are initialised in the order the header declares them, so router_ must stay declared
// ahead of activity_, which is built from it.
DesktopJava::DesktopJava(JavaBridge& bridge, DesktopJavaOptions options)
    : router_(std::make_shared<IntentRouter>(
          IntentRouterOptions{options.opener, options.data_folder, options.package_name})),
      activity_(std::make_shared<ActivityStandIn>(
          options.package_name,
          std::make_shared<PackageManagerStandIn>(
              InstalledApp{options.package_name, options.version_code, options.version_name},
              options.installed_packages),
          router_)),
      scanner_(std::make_shared<MediaScannerStandIn>(options.data_folder)) {
  auto player = std::make_shared<StandInClass>(std::string(java_names::kPlayerClass));
  // The getter captures its own shared pointer instead of `this`, so it keeps the activity alive
  // without depending on this object.
  player->static_field(std::string(java_names::kCurrentActivity),
                       [activity = activity_] { return JavaData(activity); });
  bridge.register_class(player);
  bridge.register_class(scanner_);
  bridge.register_class(FramewrightVideoStandIn::make_class());
  bridge.register_class(IntentStandIn::make_class());
  bridge.register_class(UriStandIn::make_class());
  bridge.register_class(std::make_shared<PermissionPluginStandIn>(options.storage_root));
  router_->share_sheet().attach_clipboard(options.clipboard);
  if (options.engine)
    bridge.register_class(GetThumbnailStandIn::make_class(
        {options.data_folder / kThumbnailFolder, options.thumbnail_receiver, options.engine}));
  if (options.clipboard) bridge.register_class(std::make_shared<ClipboardBridgeStandIn>(*options.clipboard));
}

}  // namespace gr
