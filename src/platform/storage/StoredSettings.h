#pragma once
// The engine's key-value store kept across runs ("lib", "permission", ...): string, int and float
// values under string keys, in the SQLite file "stored-settings.sqlite3" of a folder given at
// opening (the data folder). Each change is written at once.
//
// Every statement is prepared and every key and value bound, so any text is a valid key.
// Reading a key of another kind (an int read as a string) gives the fallback and a warning.
//
// Dangers: a store file that SQLite cannot read, or that holds something else, is reported with
// Log::error (naming the file) and moved aside to "<name>.corrupt-<time>" (with its journal),
// then a fresh store is used; it is never overwritten. A failure later in the run (disk full, the
// file damaged while open) fails the write, naming the file; a read that fails is logged at error
// level, naming the file, and gives the fallback (as an absent key). Main thread only.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Result.h"

struct sqlite3;

namespace gr {

class StoredSettings {
 public:
  static constexpr std::string_view kFileName = "stored-settings.sqlite3";

  // Opens or creates the store in `folder` (creating the folder). Fails naming the file when it
  // can neither be used nor started afresh.
  static Result<StoredSettings> open(const std::filesystem::path& folder);
  ~StoredSettings();
  StoredSettings(StoredSettings&& other) noexcept;
  StoredSettings& operator=(StoredSettings&& other) noexcept;
  StoredSettings(const StoredSettings&) = delete;
  StoredSettings& operator=(const StoredSettings&) = delete;

  bool has_key(std::string_view key) const;
  std::string get_string(std::string_view key, std::string_view fallback = {}) const;
  int get_int(std::string_view key, int fallback = 0) const;
  float get_float(std::string_view key, float fallback = 0.0f) const;
  Result<void> set_string(std::string_view key, std::string_view value);
  Result<void> set_int(std::string_view key, int value);
  Result<void> set_float(std::string_view key, float value);
  // Removes the key; nothing happens when it is absent.
  Result<void> delete_key(std::string_view key);

  const std::filesystem::path& file() const { return file_; }

 private:
  enum class Kind { String, Int, Float };
  struct Stored;
  StoredSettings(std::filesystem::path file, sqlite3* db);
  std::optional<Stored> read(std::string_view key) const;
  Result<void> write(std::string_view key, Kind kind, const Stored& value);
  Error failure(std::string_view doing) const;
  void check_open() const;  // a moved-from store is a misuse: std::logic_error

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
};

}  // namespace gr
