/*
 * Builds one flat map of setting keys to text from an optional JSON file and from environment
 * variables that start with the prefix. The file is read first and the variables are written over
 * it, so a variable wins over the same key in the file. A second map remembers which file values
 * were not JSON strings; `get_text` refuses those, while `get` and `require` hand out their text.
 * A bad file ends the load with an error, but a variable whose name makes no valid key is skipped
 * silently.
 */
#include "platform/services/AppConfig.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/engine/InputFile.h"
#include "platform/engine/Log.h"

extern char** environ;

namespace gr {
namespace {

namespace fs = std::filesystem;
constexpr std::string_view kPrefix = "GLYPHREEL_";
constexpr std::uint64_t kMaxFileBytes = 1u << 20;  // a few dozen settings need a few KB

// Accepts "font_size2" but not "", "Font" or "a-b". Without capitals, a key survives the trip to a
// variable name and back. The casts matter because the cctype functions are undefined for negative
// chars.
bool valid_key(std::string_view key) {
  if (key.empty()) return false;
  for (char c : key)
    if (!(std::islower(static_cast<unsigned char>(c)) || std::isdigit(static_cast<unsigned char>(c)) ||
          c == '_'))
      return false;
  return true;
}

// Names keep their prefix here; `load` strips it. The split is at the first '=', so
// GLYPHREEL_A=b=c gives the value "b=c".
AppConfig::Environment process_environment() {
  AppConfig::Environment env;
  for (char** e = environ; e && *e; ++e) {
    std::string_view entry(*e);
    if (entry.substr(0, kPrefix.size()) != kPrefix) continue;
    const auto eq = entry.find('=');
    if (eq == std::string_view::npos) continue;
    env.emplace(std::string(entry.substr(0, eq)), std::string(entry.substr(eq + 1)));
  }
  return env;
}

const char* non_empty_env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

// The text of a JSON value as the rest of the app reads settings: plain text; nullopt for null.
Result<std::optional<std::string>> setting_text(const nlohmann::json& value) {
  using Text = std::optional<std::string>;
  if (value.is_string()) return Text(value.get<std::string>());
  if (value.is_boolean()) return Text(value.get<bool>() ? "true" : "false");
  // The number is written out again, not copied from the file: 8080 stays "8080", but 1.50 becomes
  // "1.5".
  if (value.is_number()) return Text(value.dump());
  // Null is a success without text, so `load` leaves the key unset; arrays and objects fall
  // through to the error.
  if (value.is_null()) return Text();
  return Error{"must be a string, a number or a boolean"};
}

// `problem` follows the path directly, so it must bring its own leading space or colon.
Error refused(const fs::path& file, const std::string& problem) {
  return Error{"settings file " + file.string() + problem};
}

}  // namespace

fs::path AppConfig::default_file() {
  // XDG base directories must be absolute; a relative value is ignored.
  if (const char* xdg = non_empty_env("XDG_CONFIG_HOME"); xdg && xdg[0] == '/')
    return fs::path(xdg) / "glyphreel" / "settings.json";
  if (const char* home = non_empty_env("HOME"))
    return fs::path(home) / ".config" / "glyphreel" / "settings.json";
  return {};
}

std::string AppConfig::environment_name(std::string_view key) {
  std::string name(kPrefix);
  for (char c : key) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

// A file named by the caller must be readable, while a missing default file just means no file
// settings: the empty path makes the other overload skip the file step.
Result<AppConfig> AppConfig::load(const fs::path& file) {
  if (!file.empty()) return load(file, process_environment());
  const fs::path fallback = default_file();
  std::error_code ec;
  const bool present = !fallback.empty() && fs::exists(fallback, ec);
  return load(present ? fallback : fs::path(), process_environment());
}

Result<AppConfig> AppConfig::load(const fs::path& file, const Environment& environment) {
  AppConfig config;
  if (!file.empty()) {
    const Result<std::string> text = read_input_file(file, "settings file", kMaxFileBytes);
    if (!text) {
      std::error_code ec;
      if (fs::exists(file, ec)) return text.take_error();  // a folder, too large
      return Error{"cannot read settings file " + file.string() + ": check that it exists and is readable"};
    }
    nlohmann::json json;
    try {
      json = nlohmann::json::parse(text.value());
    } catch (const nlohmann::json::parse_error& e) {
      // The parser's own message quotes the text near the error, which may be a secret.
      return refused(file, " is not valid JSON (at byte " + std::to_string(e.byte) + ")");
    } catch (const nlohmann::json::exception&) {
      // The one other failure of parsing: a number beyond the range of a double (1e999).
      return refused(file, " holds a number too large to read; write the value as a string (in quotes)");
    }
    // The parser also accepts a top-level array or plain value, which has no setting names.
    if (!json.is_object()) return refused(file, " must hold one JSON object of settings");
    for (const auto& [key, value] : json.items()) {
      if (!valid_key(key)) return refused(file, ": key \"" + key + "\" must be lower case letters, digits and '_'");
      const Result<std::optional<std::string>> setting = setting_text(value);
      if (!setting) return refused(file, ": \"" + key + "\" " + setting.error());
      if (const std::optional<std::string>& text = setting.value()) {
        config.values_[key] = *text;
        // Keeps "number" or "boolean" for the message of `get_text`.
        if (!value.is_string()) config.json_types_[key] = value.type_name();
      }
    }
    std::error_code ec;
    const auto perms = fs::status(file, ec).permissions();
    if (!ec && (perms & (fs::perms::group_read | fs::perms::others_read)) != fs::perms::none)
      Log::warning("settings file " + file.string() +
                   " can be read by other users; it may hold keys: chmod 600 it");
    config.file_ = file;
  }
  for (const auto& [name, value] : environment) {
    // Callers can pass any map, so the prefix is tested here too; the bare prefix would leave an
    // empty key.
    if (name.size() <= kPrefix.size() || name.compare(0, kPrefix.size(), kPrefix) != 0) continue;
    std::string key;
    for (char c : name.substr(kPrefix.size()))
      key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // An empty variable counts as unset, as with `GLYPHREEL_X= glyphreel ...`.
    if (valid_key(key) && !value.empty()) {
      config.values_[key] = value;
      // A variable is plain text, so it lifts the file's type mark: with 8080 unquoted in the file
      // `get_text` refuses "port", but GLYPHREEL_PORT=8080 makes it readable.
      config.json_types_.erase(key);
    }
  }
  return config;
}

std::optional<std::string> AppConfig::get(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

// An unset key is still a success, holding nullopt.
Result<std::optional<std::string>> AppConfig::get_text(std::string_view key, std::string_view meaning) const {
  if (auto type = json_types_.find(key); type != json_types_.end())
    return refused(file_, ": \"" + std::string(key) + "\" must be a string (" + std::string(meaning) + "), not a " +
                              type->second);
  return get(key);
}

Result<std::string> AppConfig::require(std::string_view key) const {
  if (auto value = get(key)) return *value;
  const std::string where = file_.empty() ? default_file().string() : file_.string();
  return Error{"setting \"" + std::string(key) + "\" is not set: put it in " +
               (where.empty() ? std::string("a settings file") : where) + " or set " + environment_name(key)};
}

// Throws before anything changes, and like a variable replaces both the value and its type mark.
void AppConfig::set(std::string_view key, std::string value) {
  if (!valid_key(key))
    throw std::invalid_argument("setting key \"" + std::string(key) +
                                "\" must be lower case letters, digits and '_'");
  values_[std::string(key)] = std::move(value);
  if (auto it = json_types_.find(key); it != json_types_.end()) json_types_.erase(it);
}

}  // namespace gr
