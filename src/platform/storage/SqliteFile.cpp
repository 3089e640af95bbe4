#include "platform/storage/SqliteFile.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/engine/Log.h"
#include "platform/storage/SqliteLibrary.h"

namespace gr::sqlite {
namespace {

namespace fs = std::filesystem;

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
  if (in.gcount() != sizeof header || std::memcmp(header, "SQLite format 3", 16) != 0)
    return "not an SQLite file";
  return {};
}

Result<Database> open_file(const fs::path& file, std::string_view what) {
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  Database db(raw);
  if (rc != SQLITE_OK)
    return Error{"cannot open " + std::string(what) + " " + file.string() + ": " +
                 (raw ? sqlite3_errmsg(raw) : sqlite3_errstr(rc)) + " (check the data folder's permissions)"};
  sqlite3_busy_timeout(db.get(), 2000);
  return db;
}

// Why the opened file cannot serve; empty when it can. Failures that are not about the file's
// content are errors: moving the file aside would not help.
Result<std::string> check(sqlite3* db, const fs::path& file, std::string_view what, const char* schema,
                  std::initializer_list<const char*> probes) {
  sqlite3_stmt* raw = nullptr;
  // The whole check, not the quick one: the quick check does not compare an index with its table,
  // and a damaged key index lets every lookup fail while the store seems fine. These stores are
  // small; the check costs a few milliseconds once a run.
  int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &raw, nullptr);
  Statement quick(raw);
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(quick.get());
    if (rc == SQLITE_ROW) {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(quick.get(), 0));
      std::string verdict = text ? text : "";
      // The check's report spans lines and can be long; the log wants one short line.
      std::replace(verdict.begin(), verdict.end(), '\n', ' ');
      if (verdict.size() > 160) verdict = verdict.substr(0, 160) + "...";
      if (verdict != "ok") return "integrity check failed: " + verdict;
      rc = SQLITE_OK;
    }
  }
  // A file SQLite opens but cannot read as a database of its own format ("unsupported file
  // format": a schema format or a page size it does not know) fails the check with a plain
  // SQLITE_ERROR: that is the file's content too, never the disk or the folder.
  const std::string message = sqlite3_errmsg(db);
  quick.reset();
  if (is_corruption(rc)) return std::string(sqlite3_errstr(rc));
  if ((rc & 0xff) == SQLITE_ERROR) return message;
  // So is running out of memory while a store of a few KB is checked: its header asks SQLite for
  // an allocation beyond its limit.
  if ((rc & 0xff) == SQLITE_NOMEM) return message;
  if (rc != SQLITE_OK && rc != SQLITE_DONE)
    return Error{"cannot read " + std::string(what) + " " + file.string() + ": " + sqlite3_errmsg(db)};
  rc = run_once(db, schema);
  if (is_corruption(rc)) return std::string(sqlite3_errstr(rc));
  if (rc != SQLITE_OK)
    return Error{"cannot set up " + std::string(what) + " " + file.string() + ": " + sqlite3_errmsg(db)};
  // A table of that name with other columns is not ours.
  for (const char* sql : probes) {
    raw = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    sqlite3_finalize(raw);
    if (rc != SQLITE_OK) return std::string("unexpected table layout: ") + sqlite3_errmsg(db);
  }
  return std::string();
}

// Renames the file and its side files to "<name>.corrupt-<time>". The journal goes with it: a
// hot journal left next to a fresh file would be rolled back into it.
Result<fs::path> move_aside(const fs::path& file, std::string_view what) {
  const std::string base = file.string() + ".corrupt-" + utc_stamp();
  fs::path target = base;
  std::error_code ec;
  for (int n = 1; fs::exists(target, ec) || ec; ++n) {
    if (ec) return Error{"cannot move the damaged " + std::string(what) + " " + file.string() + " aside: " + ec.message()};
    target = base + "-" + std::to_string(n);
  }
  fs::rename(file, target, ec);
  if (ec) return Error{"cannot move the damaged " + std::string(what) + " " + file.string() + " aside: " + ec.message()};
  for (const char* side : {"-journal", "-wal", "-shm"}) {
    const fs::path from = file.string() + side;
    if (fs::exists(from, ec)) fs::rename(from, target.string() + side, ec);
  }
  return target;
}

}  // namespace

bool is_corruption(int rc) {
  rc &= 0xff;
  return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

int run_once(sqlite3* db, const char* sql) {
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
  Statement statement(raw);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(statement.get());
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

void bind_text(sqlite3_stmt* s, int index, std::string_view text) {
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

Result<Database> open_store(const fs::path& file, std::string_view what, const char* schema,
                            std::initializer_list<const char*> probes) {
  if (auto loaded = load(); !loaded)
    return Error{"cannot open " + std::string(what) + " " + file.string() + ": " + loaded.error()};
  std::string problem = header_problem(file);
  Database db;
  if (problem.empty()) {
    db = GR_TRY(open_file(file, what));
    problem = GR_TRY(check(db.get(), file, what, schema, probes));
  }
  if (problem.empty()) return db;
  db.reset();
  const fs::path aside = GR_TRY(move_aside(file, what));
  Log::error(std::string(what) + " " + file.string() + " is corrupt (" + problem + "); moved it to " +
             aside.string() + " and started anew");
  db = GR_TRY(open_file(file, what));
  if (std::string again = GR_TRY(check(db.get(), file, what, schema, probes)); !again.empty())
    return Error{"cannot start a new " + std::string(what) + " " + file.string() + ": " + again};
  return db;
}

}  // namespace gr::sqlite
