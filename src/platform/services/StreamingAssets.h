#pragma once
// The app's streaming-assets folder: files shipped with the app that are read as they are (the
// font bundle). On the phone it lies inside the app's package; on the desktop it is a folder:
// the setting "streaming_assets" (settings file or GLYPHREEL_STREAMING_ASSETS), else the folder
// the build fills (<build>/streaming-assets).
//
// `path()` is handed out as a plain string with "/" as separator and no "/" at the end, so
// `path() + "/" + name` addresses a file in it.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/engine/Result.h"

namespace gr {

class AppConfig;

class StreamingAssets {
 public:
  static constexpr std::string_view kConfigKey = "streaming_assets";

  // The error names the setting when it is empty or not text.
  static Result<StreamingAssets> choose(const AppConfig& config);
  // The folder the build fills.
  static std::filesystem::path built_in();

  explicit StreamingAssets(const std::filesystem::path& folder);
  std::string path() const;

 private:
  std::filesystem::path folder_;
};

}  // namespace gr
