#pragma once
// The desktop's Java side: registers with a bridge the stand-ins for every Java class the system
// calls, and keeps access to the ones tests and the CLI look into.
//
// Registered today:
//   org.glyphreel.player.GlyphreelPlayer   static field currentActivity -> the host activity
//   (host activity)                        getApplicationContext, getPackageName, startActivity
//                                          (IntentRouter: opener, share sheet, refused)
//   android.media.MediaScannerConnection   static scanFile -> the media index in the data folder
//   com.pellam.framewright.FramewrightVideo  constructor, stopRender
//   android.content.Intent, android.net.Uri  intents and addresses (IntentStandIn, UriStandIn)
//   org.glyphreel.permissions.RuntimePermissions  static hasPermission (storage root writable)
//   (host activity)                        startActivityForResult: answers go to the proxies of
//                                          android.app.Activity (ActivityStandIn.h)
//   (package manager)                      getPackageInfo, getLaunchIntentForPackage
//   org.glyphreel.clipboard.ClipboardBridge  static setText, getText -> the engine's Clipboard
//   vantor.get.thumb.GetThumbnail          doLoad, getThumb (FFmpeg on one worker thread; PNGs in
//                                          <data>/thumbs)
// A feature that needs another Java class adds its stand-in in install() (see
// docs/platform-java.md).
#include <cstdint>
#include <filesystem>
#include <set>
#include <memory>
#include <optional>
#include <string>

#include "platform/java/JavaBridge.h"
#include "platform/java/JavaNames.h"
#include "platform/java/desktop/ActivityStandIn.h"
#include "platform/java/desktop/IntentRouter.h"
#include "platform/java/desktop/MediaScannerStandIn.h"
#include "platform/java/desktop/PackageManagerStandIn.h"

namespace gr {
class Clipboard;
class Engine;

// The thumbnailer's folder inside the data folder.
inline constexpr std::string_view kThumbnailFolder = "thumbs";
}

namespace gr {

struct DesktopJavaOptions {
  std::filesystem::path data_folder;  // where the media index lives
  std::string package_name = std::string(java_names::kPackageName);
  std::int32_t version_code = GLYPHREEL_VERSION_CODE;
  std::string version_name = GLYPHREEL_VERSION_NAME;
  std::set<std::string, std::less<>> installed_packages;  // besides the app itself
  // The system clipboard behind the clipboard bridge; without one the bridge is not registered.
  Clipboard* clipboard = nullptr;
  std::filesystem::path storage_root;  // the shared-storage root the permission plugin judges
  // The desktop opener for view intents and the settings page (see DesktopOpener): unset:
  // xdg-open from PATH; empty: none, so those intents are refused.
  std::optional<std::string> opener;
  // The engine whose main thread gets the messages Java code sends to scene objects by name (the
  // thumbnailer's reports); without it the thumbnailer is not registered.
  Engine* engine = nullptr;
  std::string thumbnail_receiver = std::string(java_names::kThumbnailReceiver);
};

class DesktopJava {
 public:
  // Registers the stand-ins with `bridge` (replacing any registered under the same names).
  DesktopJava(JavaBridge& bridge, DesktopJavaOptions options);

  const std::shared_ptr<ActivityStandIn>& activity() const { return activity_; }
  // Where the host activity's intents go (opener, share sheet, journal of started intents).
  IntentRouter& intents() { return *router_; }
  // The media index the scanner writes to, opened on first use.
  Result<MediaIndex*> media_index() { return scanner_->index(); }

 private:
  std::shared_ptr<IntentRouter> router_;
  std::shared_ptr<ActivityStandIn> activity_;
  std::shared_ptr<MediaScannerStandIn> scanner_;
};

}  // namespace gr
