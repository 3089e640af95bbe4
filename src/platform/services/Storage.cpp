/*
 * Decides where the app's storage lives and creates its data folder. choose() takes the
 * command-line option first, then the "storage" setting, then the default under the user's data
 * directory. The constructor brings the chosen path to one absolute, normalised form, which
 * data_folder() and prepare() build on. Choosing creates nothing on disk; prepare() does that and
 * has to run before the data folder is used.
 */
#include "platform/services/Storage.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "platform/engine/InputFile.h"
#include "platform/services/AppConfig.h"

namespace gr {
namespace {

namespace fs = std::filesystem;

// Treats a variable set to an empty string like an unset one, so callers test only for null.
const char* non_empty_env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

}  // namespace

Result<fs::path> Storage::default_root() {
  // XDG base directories must be absolute; a relative value is ignored.
  if (const char* xdg = non_empty_env("XDG_DATA_HOME"); xdg && xdg[0] == '/')
    return fs::path(xdg) / "glyphreel" / "storage";
  if (const char* home = non_empty_env("HOME"))
    return fs::path(home) / ".local" / "share" / "glyphreel" / "storage";
  return Error{"no storage folder: neither XDG_DATA_HOME nor HOME is set; pass --storage DIR"};
}

Result<Storage> Storage::choose(const std::optional<std::string>& storage_option, const AppConfig& config) {
  if (storage_option) {
    // An option or setting that is present but empty is an error, not a reason to fall through to
    // the next source.
    if (storage_option->empty()) return Error{"--storage: the folder name is empty; give a folder: --storage DIR"};
    return Storage(GR_TRY(absolute_path(*storage_option, "--storage " + *storage_option)));
  }
  if (const std::optional<std::string> setting = GR_TRY(config.get_text(kConfigKey, "the storage folder"))) {
    if (setting->empty()) return Error{"setting \"storage\" is empty; set it to a folder or remove it"};
    return Storage(GR_TRY(absolute_path(*setting, "setting \"storage\" " + *setting)));
  }
  return Storage(GR_TRY(default_root()));
}

Storage::Storage(const fs::path& root) {
  if (root.empty()) throw std::invalid_argument("storage root is empty");
  // Works on the text only, without resolving symbolic links: "/srv/a/../b/" becomes "/srv/b/",
  // and the next step makes it "/srv/b". A bare "/" has no relative part and stays as it is.
  fs::path normal = fs::absolute(root).lexically_normal();
  // "a/b/" normalises to "a/b/" (an empty last element): drop it so joins give single slashes.
  if (normal.has_relative_path() && normal.filename().empty()) normal = normal.parent_path();
  root_ = normal;
}

std::string Storage::data_folder() const {
  std::string root = root_.string();
  // The root "/" already ends in a slash, so none is added there.
  if (root.empty() || root.back() != '/') root += '/';
  return root + std::string(kDataFolderTail);
}

Result<void> Storage::prepare() const {
  std::error_code ec;
  if (fs::exists(root_, ec) && !fs::is_directory(root_, ec))
    return Error{"storage root " + root_.string() + " is not a folder: pick another with --storage DIR"};
  const fs::path data = data_folder();
  // Folders that already exist are not an error, so calling prepare() again is harmless. The call
  // also sets ec afresh, replacing whatever the checks above left in it.
  fs::create_directories(data, ec);
  if (ec) return Error{"cannot create the data folder " + data.string() + ": " + ec.message()};
  return {};
}

}  // namespace gr
