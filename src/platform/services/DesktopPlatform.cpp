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
  current_.reset();
  desktop_.reset();
  bridge_.reset();
}

void install_desktop_platform(Engine& engine, const DesktopPlatformOptions& options) {
  AppConfig& config = engine.install_service(std::make_unique<AppConfig>(AppConfig::load(options.config_file)));
  Storage& storage = engine.install_service(std::make_unique<Storage>(Storage::choose(options.storage, config)));
  storage.prepare();
  Result<StoredSettings> settings = StoredSettings::open(storage.data_folder());
  if (!settings) throw std::runtime_error(settings.error());  // the session cannot start
  engine.install_service(std::make_unique<StoredSettings>(std::move(settings).value()));
  Clipboard& clipboard = engine.install_service(std::make_unique<Clipboard>());
  DesktopJavaOptions java;
  java.data_folder = storage.data_folder();
  java.installed_packages = parse_package_list(config.get("installed_packages").value_or(""));
  java.clipboard = &clipboard;
  java.storage_root = storage.root();
  // Unset: xdg-open from PATH; an empty value in the settings file: no opener at all.
  java.opener = config.get("opener");
  java.engine = &engine;
  JavaPlatform& platform = engine.install_service(std::make_unique<JavaPlatform>(java));
  // Activity results reach their proxies at the start of a frame, on the main thread.
  engine.add_system(SystemPhase::Input, "activity results",
                    [&platform] { platform.desktop().activity()->deliver_results(platform.bridge()); });
  engine.install_service(std::make_unique<StreamingAssets>(StreamingAssets::choose(config)));
}

}  // namespace gr
