/*
 * Sets up the desktop services on an engine, each step feeding later ones. The configuration comes
 * first because the storage root, package list, opener and streaming assets are chosen from it;
 * the storage root then gives the data folder for the stored settings and the Java side. GR_TRY
 * returns the first failure at once, so the services after it are not installed.
 */
#include "platform/services/DesktopPlatform.h"

#include "platform/engine/Engine.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/desktop/ActivityStandIn.h"
#include "platform/java/desktop/DesktopJava.h"
#include "platform/services/AppConfig.h"
#include "platform/services/Storage.h"
#include "platform/services/StreamingAssets.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Clipboard.h"

namespace gr {

struct JavaPlatform::Current {
  explicit Current(JavaBridge& b) : installation(b) {}
  JavaBridge::Installation installation;
};

JavaPlatform::JavaPlatform(const DesktopJavaOptions& options)
    : bridge_(std::make_unique<JavaBridge>()),
      desktop_(std::make_unique<DesktopJava>(*bridge_, options)),
      current_(std::make_unique<Current>(*bridge_)) {}

JavaPlatform::~JavaPlatform() {
  // Reverse of construction: the installation and the desktop objects were both built on the
  // bridge, so it is released last.
  current_.reset();
  desktop_.reset();
  bridge_.reset();
}

Result<void> install_desktop_platform(Engine& engine, const DesktopPlatformOptions& options) {
  AppConfig& config = engine.install_service(std::make_unique<AppConfig>(GR_TRY(AppConfig::load(options.config_file))));
  Storage& storage = engine.install_service(std::make_unique<Storage>(GR_TRY(Storage::choose(options.storage, config))));
  // Creates the data folder before StoredSettings::open is pointed at it.
  GR_TRY(storage.prepare());
  engine.install_service(std::make_unique<StoredSettings>(GR_TRY(StoredSettings::open(storage.data_folder()))));
  Clipboard& clipboard = engine.install_service(std::make_unique<Clipboard>());
  DesktopJavaOptions java;
  java.data_folder = storage.data_folder();
  java.installed_packages = parse_package_list(config.get("installed_packages").value_or(""));
  java.clipboard = &clipboard;
  java.storage_root = storage.root();
  // Unset: xdg-open from PATH; an empty value in the settings file: no opener at all.
  java.opener = config.get("opener");
  java.engine = &engine;
  // The system added below holds a reference to this object, so it must stay installed while that
  // system can run.
  JavaPlatform& platform = engine.install_service(std::make_unique<JavaPlatform>(java));
  // Activity results reach their proxies at the start of a frame, on the main thread.
  engine.add_system(SystemPhase::Input, "activity results",
                    [&platform] { platform.desktop().activity()->deliver_results(platform.bridge()); });
  engine.install_service(std::make_unique<StreamingAssets>(GR_TRY(StreamingAssets::choose(config))));
  return {};
}

}  // namespace gr
