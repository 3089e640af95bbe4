#pragma once
// The phone's shared storage on the desktop: a root folder standing for the root of shared
// storage, holding the per-app data folder "<root>/Android/data/org.quillon.reels/files" as on
// the phone (so the work folder comes out as "<root>/Glyphreel").
//
// The root is, in this order: the CLI's `--storage DIR`, the setting "storage" (settings file or
// GLYPHREEL_STORAGE), $XDG_DATA_HOME/glyphreel/storage, ~/.local/share/glyphreel/storage. A
// relative folder is taken from the current directory. Paths are handed out as plain strings
// with "/" as separator, as the system's path rules expect.
//
// prepare() creates the root and the data folder, as the phone's platform does before the app
// starts; nothing else here creates folders.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Result.h"

namespace gr {

class AppConfig;

class Storage {
 public:
  static constexpr std::string_view kConfigKey = "storage";
  static constexpr std::string_view kDataFolderTail = "Android/data/org.quillon.reels/files";

  // Picks the root as above. The error names the option or setting when it is empty or not text,
  // or says that no default can be formed (neither XDG_DATA_HOME nor HOME set).
  static Result<Storage> choose(const std::optional<std::string>& storage_option, const AppConfig& config);
  // $XDG_DATA_HOME/glyphreel/storage or $HOME/.local/share/glyphreel/storage.
  static Result<std::filesystem::path> default_root();

  // `root` must not be empty (std::invalid_argument); it is made absolute and normalised.
  explicit Storage(const std::filesystem::path& root);

  const std::filesystem::path& root() const { return root_; }
  // "<root>/Android/data/org.quillon.reels/files".
  std::string data_folder() const;

  // Creates the root and the data folder if missing. The error names the folder when it cannot
  // (or when the root is a file).
  Result<void> prepare() const;

 private:
  std::filesystem::path root_;
};

}  // namespace gr
