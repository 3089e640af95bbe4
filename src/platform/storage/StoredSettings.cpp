/*
 * Keeps typed key-value pairs in one SQLite table, each row holding the value beside the name of
 * its kind. The typed setters fill a Stored and go through write(), an upsert; the typed getters
 * go through read() and compare the kind before using the value. Write and delete failures go back
 * to the caller as errors, while a failed read is logged and looks like an absent key. The object
 * owns its connection; a moved-from one has none, which read(), write() and delete_key() check
 * first.
 */
#include "platform/storage/StoredSettings.h"

#include <utility>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "platform/engine/Log.h"
#include "platform/storage/SqliteFile.h"

namespace gr {
namespace {

namespace fs = std::filesystem;

using sqlite::Database;
using sqlite::Statement;
using sqlite::bind_text;

// The value column has no declared type, so SQLite keeps each value as it was bound and the text
// "12" stays text. The kind names must match those in kind_name() and read().
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS settings ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL CHECK (kind IN ('string', 'int', 'float')),"
    " value NOT NULL)";
constexpr const char* kSelect = "SELECT kind, value FROM settings WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO settings (key, kind, value) VALUES (?1, ?2, ?3)"
    " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM settings WHERE key = ?1";

// Kind is private to the class, so its number is passed instead. The cases follow the enum's
// order; reordering it would store wrong names.
const char* kind_name(int kind) {
  switch (kind) {
    case 0: return "string";
    case 1: return "int";
    default: return "float";
  }
}

}  // namespace

struct StoredSettings::Stored {
  Kind kind = Kind::String;
  std::string text;
  long long integer = 0;
  double real = 0.0;
};

Result<StoredSettings> StoredSettings::open(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return Error{"cannot create the folder of the stored settings " + folder.string() + ": " + ec.message()};
  const fs::path file = folder / kFileName;
  // Preparing both statements as probes finds a table with other columns, or one without the
  // unique key that ON CONFLICT needs, at opening rather than at first use.
  Database db = GR_TRY(sqlite::open_store(file, "stored settings", kSchema, {kSelect, kUpsert}));
  return StoredSettings(file, db.release());
}

StoredSettings::StoredSettings(fs::path file, sqlite3* db) : file_(std::move(file)), db_(db) {}

StoredSettings::~StoredSettings() {
  if (db_) sqlite3_close_v2(db_);
}

// Nulling the source's handle keeps its destructor from closing the connection now owned here.
StoredSettings::StoredSettings(StoredSettings&& other) noexcept
    : file_(std::move(other.file_)), db_(std::exchange(other.db_, nullptr)) {}

StoredSettings& StoredSettings::operator=(StoredSettings&& other) noexcept {
  if (this != &other) {
    if (db_) sqlite3_close_v2(db_);
    file_ = std::move(other.file_);
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

// sqlite3_errmsg describes the connection's latest failed call, so this must run before another
// SQLite call on it; in write() the message is built before the Statement is finalised.
Error StoredSettings::failure(std::string_view doing) const {
  return Error{"stored settings " + file_.string() + ": cannot " + std::string(doing) + ": " + sqlite3_errmsg(db_)};
}

void StoredSettings::check_open() const {
  if (!db_) throw std::logic_error("StoredSettings used after being moved from");
}

std::optional<StoredSettings::Stored> StoredSettings::read(std::string_view key) const {
  check_open();
  // A store that fails while open (the file damaged, the disk gone) reads as if the key were
  // absent, which every caller handles; the error names the file.
  const auto unreadable = [&] {
    Log::error(failure("read \"" + std::string(key) + "\"").message + "; using the fallback");
    return std::nullopt;
  };
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_, kSelect, -1, &raw, nullptr) != SQLITE_OK) return unreadable();
  Statement select(raw);
  bind_text(select.get(), 1, key);
  const int rc = sqlite3_step(select.get());
  // The key is the primary key, so there is one row or none, and SQLITE_DONE on the first step
  // means absent.
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) return unreadable();
  Stored out;
  const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
  const std::string_view k = kind ? kind : "";
  if (k == "int") {
    out.kind = Kind::Int;
    out.integer = sqlite3_column_int64(select.get(), 1);
  } else if (k == "float") {
    out.kind = Kind::Float;
    out.real = sqlite3_column_double(select.get(), 1);
  } else {
    out.kind = Kind::String;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 1));
    // The length comes from SQLite, not from a terminator, so text with embedded zero bytes comes
    // back whole. It is copied because the pointer dies with the statement.
    if (text)
      out.text.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 1)));
  }
  return out;
}

// The kind argument decides which member is bound; the setters leave value.kind at String.
Result<void> StoredSettings::write(std::string_view key, Kind kind, const Stored& value) {
  check_open();
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_, kUpsert, -1, &raw, nullptr) != SQLITE_OK) return failure("write \"" + std::string(key) + "\"");
  Statement upsert(raw);
  bind_text(upsert.get(), 1, key);
  bind_text(upsert.get(), 2, kind_name(static_cast<int>(kind)));
  switch (kind) {
    case Kind::String: bind_text(upsert.get(), 3, value.text); break;
    case Kind::Int: sqlite3_bind_int64(upsert.get(), 3, value.integer); break;
    case Kind::Float: sqlite3_bind_double(upsert.get(), 3, value.real); break;
  }
  if (sqlite3_step(upsert.get()) != SQLITE_DONE) return failure("write \"" + std::string(key) + "\"");
  return Result<void>::success();
}

bool StoredSettings::has_key(std::string_view key) const { return read(key).has_value(); }

namespace {

void warn_kind(std::string_view key, const char* stored, const char* wanted) {
  Log::warning("stored setting \"" + std::string(key) + "\" holds " + stored + ", read as " +
               wanted + ": using the fallback");
}

}  // namespace

std::string StoredSettings::get_string(std::string_view key, std::string_view fallback) const {
  auto stored = read(key);
  if (!stored) return std::string(fallback);
  if (stored->kind != Kind::String) {
    warn_kind(key, kind_name(static_cast<int>(stored->kind)), "string");
    return std::string(fallback);
  }
  return stored->text;
}

int StoredSettings::get_int(std::string_view key, int fallback) const {
  auto stored = read(key);
  if (!stored) return fallback;
  if (stored->kind != Kind::Int) {
    warn_kind(key, kind_name(static_cast<int>(stored->kind)), "int");
    return fallback;
  }
  return static_cast<int>(stored->integer);
}

float StoredSettings::get_float(std::string_view key, float fallback) const {
  auto stored = read(key);
  if (!stored) return fallback;
  // Kinds are not converted: 3 stored with set_int gives the fallback here.
  if (stored->kind != Kind::Float) {
    warn_kind(key, kind_name(static_cast<int>(stored->kind)), "float");
    return fallback;
  }
  return static_cast<float>(stored->real);
}

Result<void> StoredSettings::set_string(std::string_view key, std::string_view value) {
  Stored s;
  // A std::string's data pointer is not null even when it is empty, so an empty value is bound as
  // '' and passes NOT NULL.
  s.text = std::string(value);
  return write(key, Kind::String, s);
}

Result<void> StoredSettings::set_int(std::string_view key, int value) {
  Stored s;
  s.integer = value;
  return write(key, Kind::Int, s);
}

Result<void> StoredSettings::set_float(std::string_view key, float value) {
  Stored s;
  // Float to double is exact, so the cast in get_float restores the same number. SQLite turns NaN
  // into NULL, which the column rejects, so storing NaN returns an error.
  s.real = value;
  return write(key, Kind::Float, s);
}

Result<void> StoredSettings::delete_key(std::string_view key) {
  check_open();
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_, kDelete, -1, &raw, nullptr) != SQLITE_OK) return failure("delete \"" + std::string(key) + "\"");
  Statement remove(raw);
  bind_text(remove.get(), 1, key);
  // A DELETE that matches no row also ends in SQLITE_DONE, so an absent key is a success.
  if (sqlite3_step(remove.get()) != SQLITE_DONE) return failure("delete \"" + std::string(key) + "\"");
  return Result<void>::success();
}

}  // namespace gr
