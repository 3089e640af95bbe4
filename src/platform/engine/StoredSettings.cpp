/*
 * Keeps typed settings in one SQLite table, a row per key holding its kind beside its value.
 * open() checks the file's header, then its integrity and table layout; a file that fails is
 * renamed aside and an empty store takes its place, while trouble with access throws. The setters
 * go through write() and the getters through read(), which prepare a fresh statement for each call
 * and hand SQLite errors to fail(). Getters return the fallback when the key is absent or its kind
 * differs. A moved-from object holds a null connection, and reading or writing through it throws
 * std::logic_error.
 */
#include "platform/engine/StoredSettings.h"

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

namespace gr {
namespace {

namespace fs = std::filesystem;

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct DatabaseDeleter {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseDeleter>;

// The value column has no declared type, so SQLite converts nothing and keeps the integer, real or
// text that was bound. The words in the CHECK must match kind_name(), or each write of that kind
// fails.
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

// Extended result codes keep the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and
// 267 & 0xff gives 11, SQLITE_CORRUPT.
bool is_corruption(int rc) {
  rc &= 0xff;
  return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

void bind_text(sqlite3_stmt* s, int index, std::string_view text) {
  // SQLITE_TRANSIENT: SQLite copies the text, so the view need not outlive the statement.
  sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::string utc_stamp() {
  std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &tm);
  return buffer;
}

// Checks the file's header before SQLite opens it: SQLite would otherwise "repair" things around
// a file that is not a database (it drops a journal it cannot read), and what is moved aside
// should be exactly what was there. Empty when the file is absent, empty or starts like SQLite.
std::string header_problem(const fs::path& file) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return {};
  const auto size = fs::file_size(file, ec);
  if (ec || size == 0) return {};
  std::ifstream in(file, std::ios::binary);
  char header[16] = {};
  in.read(header, sizeof header);
  // The literal has 15 characters, and the comparison covers its terminating zero too, which is
  // part of the 16-byte header. A file shorter than that fails on gcount().
  if (in.gcount() != sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0)
    return "not an SQLite file";
  return {};
}

Database open_database(const fs::path& file) {
  sqlite3* raw = nullptr;
  const int rc =
      sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  // Owned before rc is looked at, because SQLite usually hands back a connection even when opening
  // fails, and it has to be closed after its message is read. raw stays null only when memory for
  // it ran out, hence the sqlite3_errstr() branch.
  Database db(raw);
  if (rc != SQLITE_OK)
    throw std::runtime_error("cannot open stored settings " + file.string() + ": " +
                             (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)) +
                             " (check the data folder's permissions)");
  // Another connection's lock is waited for up to 2000 ms before a statement returns SQLITE_BUSY.
  sqlite3_busy_timeout(db.get(), 2000);
  return db;
}

// Prepares and runs one statement that takes no parameters and returns no rows.
int run_once(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  Statement statement(raw);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(statement.get());
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Why the opened file cannot serve as the store; empty when it can. Failures that are not about
// the file's content (permissions, a full disk) throw: moving the file aside would not help.
std::string check_database(sqlite3* db, const fs::path& file) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &raw, nullptr);
  Statement check(raw);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(check.get());
    if (rc == SQLITE_ROW) {
      // A sound database gives the single row "ok"; otherwise the first row describes a problem,
      // which is enough to reject the file.
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
      std::string verdict = text ? text : "";
      // The check's report spans lines and can be long; the log wants one short line.
      std::replace(verdict.begin(), verdict.end(), '\n', ' ');
      if (verdict.size() > 160) verdict = verdict.substr(0, 160) + "...";
      if (verdict != "ok") return "integrity check failed: " + verdict;
      rc = SQLITE_OK;
    }
  }
  check.reset();
  if (is_corruption(rc)) return sqlite3_errstr(rc);
  if (rc != SQLITE_OK && rc != SQLITE_DONE)
    throw std::runtime_error("cannot read stored settings " + file.string() + ": " +
                             sqlite3_errmsg(db));
  rc = run_once(db, kSchema);
  if (is_corruption(rc)) return sqlite3_errstr(rc);
  if (rc != SQLITE_OK)
    throw std::runtime_error("cannot set up stored settings " + file.string() + ": " +
                             sqlite3_errmsg(db));
  // A "settings" table with other columns is not ours.
  for (const char* sql : {kSelect, kUpsert}) {
    // CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so the layout is tested here.
    // Preparing resolves the columns, and for kUpsert the unique key that ON CONFLICT needs,
    // without running anything.
    raw = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    sqlite3_finalize(raw);
    if (rc != SQLITE_OK) return std::string("unexpected table layout: ") + sqlite3_errmsg(db);
  }
  return {};
}

// Renames the store and its side files to "<name>.corrupt-<time>". The journal goes with it: a
// hot journal left next to a fresh store would be rolled back into it.
fs::path move_aside(const fs::path& file) {
  const std::string base = file.string() + ".corrupt-" + utc_stamp();
  fs::path target = base;
  // Two moves within one second share a stamp: the second then gets "-1" after the base, the third
  // "-2".
  for (int n = 1; fs::exists(target); ++n) target = base + "-" + std::to_string(n);
  fs::rename(file, target);
  for (const char* side : {"-journal", "-wal", "-shm"}) {
    const fs::path from = file.string() + side;
    std::error_code ec;
    if (fs::exists(from, ec)) fs::rename(from, target.string() + side, ec);
  }
  return target;
}

// Turns the numeric value of Kind into the word stored in the kind column. A new kind would need a
// case here, in kSchema's CHECK and in read(), since the default answers "float".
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

StoredSettings StoredSettings::open(const fs::path& folder) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec)
    throw std::runtime_error("cannot create the folder of the stored settings " + folder.string() +
                             ": " + ec.message());
  const fs::path file = folder / kFileName;
  std::string problem = header_problem(file);
  Database db;
  if (problem.empty()) {
    db = open_database(file);
    problem = check_database(db.get(), file);
  }
  if (!problem.empty()) {
    // Closed before the rename so that no connection still works on the old file while it and its
    // side files change names. After a header problem db is empty and this does nothing.
    db.reset();
    const fs::path aside = move_aside(file);
    Log::error("stored settings " + file.string() + " are corrupt (" + problem + "); moved to " +
               aside.string() + ", starting with empty stored settings");
    db = open_database(file);
    // The check also creates the table in the new file. A second failure throws instead of moving
    // again, so open() cannot loop.
    if (std::string again = check_database(db.get(), file); !again.empty())
      throw std::runtime_error("cannot start new stored settings " + file.string() + ": " + again);
  }
  return StoredSettings(file, db.release());
}

StoredSettings::StoredSettings(fs::path file, sqlite3* db) : file_(std::move(file)), db_(db) {}

StoredSettings::~StoredSettings() {
  if (db_) sqlite3_close_v2(db_);
}

StoredSettings::StoredSettings(StoredSettings&& other) noexcept
    : file_(std::move(other.file_)), db_(std::exchange(other.db_, nullptr)) {}

StoredSettings& StoredSettings::operator=(StoredSettings&& other) noexcept {
  // Without this test a self-move would close the connection and then keep the closed pointer.
  if (this != &other) {
    if (db_) sqlite3_close_v2(db_);
    file_ = std::move(other.file_);
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

// Throws on both paths, so callers need no return after it. It must run before any other SQLite
// call on this connection, as sqlite3_errmsg() describes the latest one.
void StoredSettings::fail(std::string_view doing) const {
  if (!db_) throw std::logic_error("StoredSettings used after being moved from");
  throw std::runtime_error("stored settings " + file_.string() + ": cannot " + std::string(doing) +
                           ": " + sqlite3_errmsg(db_));
}

std::optional<StoredSettings::Stored> StoredSettings::read(std::string_view key) const {
  if (!db_) fail("read");
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_, kSelect, -1, &raw, nullptr) != SQLITE_OK) fail("read");
  Statement select(raw);
  bind_text(select.get(), 1, key);
  const int rc = sqlite3_step(select.get());
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) fail("read");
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
    // The byte count is asked for after the text, since fetching the text may convert the value
    // and change its length. Assigning by length keeps zero bytes inside the string.
    if (text)
      out.text.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(select.get(), 1)));
  }
  return out;
}

// The kind argument alone decides which field of value is bound and which word is stored;
// value.kind is not read, so the setters leave it at its default.
void StoredSettings::write(std::string_view key, Kind kind, const Stored& value) {
  if (!db_) fail("write");
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_, kUpsert, -1, &raw, nullptr) != SQLITE_OK) fail("write");
  Statement upsert(raw);
  bind_text(upsert.get(), 1, key);
  bind_text(upsert.get(), 2, kind_name(static_cast<int>(kind)));
  switch (kind) {
    case Kind::String: bind_text(upsert.get(), 3, value.text); break;
    case Kind::Int: sqlite3_bind_int64(upsert.get(), 3, value.integer); break;
    case Kind::Float: sqlite3_bind_double(upsert.get(), 3, value.real); break;
  }
  if (sqlite3_step(upsert.get()) != SQLITE_DONE) fail("write \"" + std::string(key) + "\"");
}

bool StoredSettings::has_key(std::string_view key) const { return read(key).has_value(); }

namespace {

void warn_kind(std::string_view key, const char* stored, const char* wanted) {
  Log::warning("stored setting \"" + std::string(key) + "\" holds " + stored + ", read as " +
               wanted + ": using the fallback");
}

}  // namespace

// An absent key gives the fallback silently, a key of another kind gives it with a warning.
// Nothing is converted: after set_int("a", 3), get_float("a", 0.5f) returns 0.5, not 3.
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
  if (stored->kind != Kind::Float) {
    warn_kind(key, kind_name(static_cast<int>(stored->kind)), "float");
    return fallback;
  }
  return static_cast<float>(stored->real);
}

void StoredSettings::set_string(std::string_view key, std::string_view value) {
  Stored s;
  s.text = std::string(value);
  write(key, Kind::String, s);
}

void StoredSettings::set_int(std::string_view key, int value) {
  Stored s;
  s.integer = value;
  write(key, Kind::Int, s);
}

void StoredSettings::set_float(std::string_view key, float value) {
  Stored s;
  // Widening float to double is exact, so the cast in get_float() gives back the same number.
  s.real = value;
  write(key, Kind::Float, s);
}

void StoredSettings::delete_key(std::string_view key) {
  if (!db_) fail("delete");
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db_, kDelete, -1, &raw, nullptr) != SQLITE_OK) fail("delete");
  Statement remove(raw);
  bind_text(remove.get(), 1, key);
  // Deleting a key that is not there also ends in SQLITE_DONE, so it is no error.
  if (sqlite3_step(remove.get()) != SQLITE_DONE) fail("delete \"" + std::string(key) + "\"");
}

}  // namespace gr
