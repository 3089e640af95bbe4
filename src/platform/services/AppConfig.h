#pragma once
// The app's configuration: server hosts, the image host's client id, the ad unit ids, the library
// archive's expected digest, the storage root... Values come from a JSON settings file (an object
// of keys to strings, numbers or booleans) and are overridden by environment variables named
// GLYPHREEL_<KEY> (the key in upper case: "imgur_client_id" -> GLYPHREEL_IMGUR_CLIENT_ID); an
// empty variable counts as unset.
//
// Keys are lower case letters, digits and '_'. Values may be secrets: this class never logs them,
// never puts them into an error message, and offers no way to print them. Error messages name the
// file, the key and what is wrong. A settings file that other users can read draws a warning.
//
// The default file is $XDG_CONFIG_HOME/glyphreel/settings.json (or ~/.config/glyphreel/...); a
// missing default file is an empty configuration, a missing file named explicitly is an error.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Result.h"

namespace gr {

class AppConfig {
 public:
  using Environment = std::map<std::string, std::string, std::less<>>;

  // An empty configuration (no file, no environment).
  AppConfig() = default;

  // Reads `file` (or the default file when empty) and the process environment. The error names
  // the file and the problem.
  static Result<AppConfig> load(const std::filesystem::path& file = {});
  // For tests: `file` may be empty (no file); `environment` stands for the process environment.
  static Result<AppConfig> load(const std::filesystem::path& file, const Environment& environment);

  // $XDG_CONFIG_HOME/glyphreel/settings.json or $HOME/.config/glyphreel/settings.json; empty
  // when neither variable is usable.
  static std::filesystem::path default_file();
  // "GLYPHREEL_" + the key in upper case.
  static std::string environment_name(std::string_view key);

  std::optional<std::string> get(std::string_view key) const;
  // A setting that only makes sense as text (a folder, a host): like `get`, but a number or a
  // boolean in the settings file is refused (an error naming the file and the key) instead of
  // being read as its digits. `meaning` says what the value should be ("a folder").
  Result<std::optional<std::string>> get_text(std::string_view key, std::string_view meaning) const;
  // The value; when it is missing, an error saying where to set the key.
  Result<std::string> require(std::string_view key) const;
  bool has(std::string_view key) const { return get(key).has_value(); }
  // The file the values came from (empty when none).
  const std::filesystem::path& file() const { return file_; }

  // Sets a value in memory (for the CLI's options and for tests). A key that is not lower case
  // letters, digits and '_' is a programming error (std::invalid_argument).
  void set(std::string_view key, std::string value);

 private:
  std::filesystem::path file_;
  std::map<std::string, std::string, std::less<>> values_;
  std::map<std::string, std::string, std::less<>> json_types_;  // keys the file gave as non-strings
};

}  // namespace gr
