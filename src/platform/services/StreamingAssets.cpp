/*
 * Picks the streaming-assets folder, from the setting or else the path compiled in, and keeps it
 * absolute and normalised, so a later change of the current directory does not affect it.
 */
#include "platform/services/StreamingAssets.h"

#include "platform/engine/InputFile.h"
#include "platform/services/AppConfig.h"

namespace gr {

Result<StreamingAssets> StreamingAssets::choose(const AppConfig& config) {
  if (const std::optional<std::string> configured =
          GR_TRY(config.get_text(kConfigKey, "the streaming-assets folder"))) {
    if (configured->empty()) return Error{"setting \"streaming_assets\" is empty; set it to a folder or remove it"};
    return StreamingAssets(GR_TRY(absolute_path(*configured, "setting \"streaming_assets\" " + *configured)));
  }
  return StreamingAssets(built_in());
}

std::filesystem::path StreamingAssets::built_in() { return GLYPHREEL_STREAMING_ASSETS; }

StreamingAssets::StreamingAssets(const std::filesystem::path& folder)
    : folder_(std::filesystem::absolute(folder).lexically_normal()) {}

std::string StreamingAssets::path() const {
  // Normalising keeps a trailing separator, so "/a/b/" is cut to "/a/b" here; the size test keeps
  // a bare "/" from becoming empty.
  std::string s = folder_.generic_string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace gr
