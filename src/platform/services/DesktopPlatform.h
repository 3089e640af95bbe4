#pragma once
// The phone's platform on the desktop, installed on an engine as services: the configuration,
// the shared-storage root with its data folder (created as the phone's platform would before
// the app starts), the engine's stored settings in the data folder, the system clipboard, and the
// Java bridge with its desktop stand-ins (host activity, package manager, media scanner, clipboard
// bridge, the maker's helpers), current while it lives, and the streaming-assets folder.
//
// Settings read here: "storage" (see Storage) and "installed_packages" (comma-separated package
// ids the package manager reports as installed besides the app itself).
//
// Components reach them with service<Storage>(), service<StoredSettings>(), service<AppConfig>(),
// service<StreamingAssets>() and JavaBridge::current().
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/engine/Result.h"

namespace gr {

class Engine;
class JavaBridge;
class DesktopJava;

struct DesktopPlatformOptions {
  std::optional<std::string> storage;     // --storage DIR
  std::filesystem::path config_file;      // empty: the default settings file
};

struct DesktopJavaOptions;

// Owns the bridge and keeps it current while installed.
class JavaPlatform {
 public:
  explicit JavaPlatform(const DesktopJavaOptions& options);
  ~JavaPlatform();
  JavaBridge& bridge() { return *bridge_; }
  DesktopJava& desktop() { return *desktop_; }

 private:
  std::unique_ptr<JavaBridge> bridge_;
  std::unique_ptr<DesktopJava> desktop_;
  struct Current;
  std::unique_ptr<Current> current_;
};

// Installs every service above on `engine`. The error names what is wrong (an unreadable settings
// file, a bad setting, a storage root that cannot be created, stored settings that cannot be
// opened); the services installed before it stay on the engine, which the caller then discards.
Result<void> install_desktop_platform(Engine& engine, const DesktopPlatformOptions& options);

}  // namespace gr
