/*
 * Keeps one SQLite row per scanned path and reads the rows back for listing and lookup. open()
 * prepares the folder and the store, then passes the connection to the object, whose destructor
 * closes it. scan() checks the file on disk and either writes or deletes its row. list() and
 * find() both build entries through read_row(), and print_index() chains open(), list() and
 * write_listing() for one folder.
 */
#include "platform/java/desktop/MediaIndex.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <ostream>
#include <stdexcept>
#include <system_error>

#include "platform/engine/Log.h"
#include "platform/storage/SqliteFile.h"

namespace gr {
namespace {

namespace fs = std::filesystem;

using sqlite::Database;
using sqlite::Statement;

// The primary key on path is what ON CONFLICT(path) in scan() relies on: SQLite rejects that
// clause when the column has no unique constraint.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS media ("
    " path TEXT PRIMARY KEY NOT NULL,"
    " mime_type TEXT NOT NULL,"
    " size INTEGER NOT NULL,"
    " modified INTEGER NOT NULL,"
    " scanned INTEGER NOT NULL)";
// read_row() fetches columns by position, so this order, the one in find() and the numbers there
// must change together.
constexpr const char* kSelectAll =
    "SELECT path, mime_type, size, modified, scanned FROM media ORDER BY path";

// sqlite3_errmsg describes the connection's latest call, so build the error before using `db`
// again.
Error failure(sqlite3* db, const fs::path& file) { return Error{"media index " + file.string() + ": " + sqlite3_errmsg(db)}; }

Result<Statement> prepare(sqlite3* db, const char* sql, const fs::path& file) {
  sqlite3_stmt* raw = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &raw, nullptr) != SQLITE_OK) return failure(db, file);
  return Statement(raw);
}

// For 0 seconds this gives "1970-01-01T00:00:00Z", or "19700101T000000Z" when compact.
std::string utc_stamp(std::int64_t seconds, bool compact) {
  std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, compact ? "%Y%m%dT%H%M%SZ" : "%Y-%m-%dT%H:%M:%SZ", &tm);
  return buffer;
}

std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

Result<std::unique_ptr<MediaIndex>> MediaIndex::open(const fs::path& data_folder) {
  std::error_code ec;
  fs::create_directories(data_folder, ec);
  if (ec) return Error{"cannot create data folder " + data_folder.string() + ": " + ec.message()};
  const fs::path file = data_folder / kFileName;
  Database db = GR_TRY(sqlite::open_store(file, "media index", kSchema, {kSelectAll}));
  // release() gives up the local owner's hold on the connection, so that only the new object
  // closes it.
  return std::unique_ptr<MediaIndex>(new MediaIndex(file, db.release()));
}

MediaIndex::MediaIndex(fs::path file, sqlite3* db) : file_(std::move(file)), db_(db) {}

MediaIndex::~MediaIndex() { sqlite3_close_v2(db_); }

Result<void> MediaIndex::scan(const std::string& path, const std::optional<std::string>& mime_type) {
  struct stat st {};
  // Any failure of stat counts as no file, and so does a folder. Deleting a path that has no row
  // still ends in SQLITE_DONE and succeeds.
  if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    Statement remove = GR_TRY(prepare(db_, "DELETE FROM media WHERE path = ?1", file_));
    sqlite3_bind_text(remove.get(), 1, path.data(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(remove.get()) != SQLITE_DONE) return failure(db_, file_);
    return Result<void>::success();
  }
  const std::string mime = mime_type ? *mime_type : mime_type_for(path);
  // `excluded` is the row the INSERT tried to add, so a repeated scan refreshes the four other
  // columns and keeps a single row for the path.
  Statement upsert = GR_TRY(prepare(db_,
                             "INSERT INTO media (path, mime_type, size, modified, scanned)"
                             " VALUES (?1, ?2, ?3, ?4, ?5)"
                             " ON CONFLICT(path) DO UPDATE SET mime_type = excluded.mime_type,"
                             " size = excluded.size, modified = excluded.modified,"
                             " scanned = excluded.scanned",
                             file_));
  // The length is passed in bytes, so SQLite does not search for a terminator, and
  // SQLITE_TRANSIENT makes it take its own copy of the text.
  sqlite3_bind_text(upsert.get(), 1, path.data(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(upsert.get(), 2, mime.data(), static_cast<int>(mime.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(upsert.get(), 3, static_cast<sqlite3_int64>(st.st_size));
  sqlite3_bind_int64(upsert.get(), 4, static_cast<sqlite3_int64>(st.st_mtim.tv_sec));
  sqlite3_bind_int64(upsert.get(), 5, now_seconds());
  if (sqlite3_step(upsert.get()) != SQLITE_DONE) return failure(db_, file_);
  return Result<void>::success();
}

namespace {

MediaEntry read_row(sqlite3_stmt* s) {
  MediaEntry e;
  auto text = [&](int column) {
    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
    // Ask for the byte count after the text pointer, so that it measures the UTF-8 form. The
    // string must be copied here because the next step invalidates the pointer; a NULL column
    // becomes an empty string.
    return t ? std::string(t, static_cast<std::size_t>(sqlite3_column_bytes(s, column)))
             : std::string();
  };
  e.path = text(0);
  e.mime_type = text(1);
  e.size = sqlite3_column_int64(s, 2);
  e.modified = sqlite3_column_int64(s, 3);
  e.scanned = sqlite3_column_int64(s, 4);
  return e;
}

}  // namespace

Result<std::vector<MediaEntry>> MediaIndex::list() const {
  Statement all = GR_TRY(prepare(db_, kSelectAll, file_));
  std::vector<MediaEntry> out;
  int rc;
  while ((rc = sqlite3_step(all.get())) == SQLITE_ROW) out.push_back(read_row(all.get()));
  // The loop also stops on an error, so only SQLITE_DONE proves the list complete; otherwise the
  // rows read so far are discarded.
  if (rc != SQLITE_DONE) return failure(db_, file_);
  return out;
}

Result<std::optional<MediaEntry>> MediaIndex::find(const std::string& path) const {
  Statement one = GR_TRY(prepare(
      db_, "SELECT path, mime_type, size, modified, scanned FROM media WHERE path = ?1", file_));
  sqlite3_bind_text(one.get(), 1, path.data(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
  // One step is enough, since the primary key allows at most one row; SQLITE_DONE here means the
  // path is not indexed, which is an empty result and not an error.
  int rc = sqlite3_step(one.get());
  if (rc == SQLITE_ROW) return std::optional<MediaEntry>(read_row(one.get()));
  if (rc != SQLITE_DONE) return failure(db_, file_);
  return std::optional<MediaEntry>();
}

std::string MediaIndex::mime_type_for(std::string_view path) {
  const auto slash = path.find_last_of('/');
  const auto dot = path.find_last_of('.');
  // A dot before the last slash belongs to a folder: "/clips.d/movie" has no extension, while
  // "/clips.d/movie.MP4" yields "mp4" after lowercasing.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return "application/octet-stream";
  std::string ext(path.substr(dot + 1));
  // The parameter is unsigned char because std::tolower is undefined for negative values, which
  // bytes of non-ASCII names can have as plain char.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static const std::pair<const char*, const char*> kTypes[] = {
      {"mp4", "video/mp4"},    {"m4v", "video/mp4"},        {"3gp", "video/3gpp"},
      {"webm", "video/webm"},  {"mkv", "video/x-matroska"}, {"mov", "video/quicktime"},
      {"gif", "image/gif"},    {"png", "image/png"},        {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},  {"webp", "image/webp"},      {"bmp", "image/bmp"},
      {"mp3", "audio/mpeg"},   {"m4a", "audio/mp4"},        {"ogg", "audio/ogg"},
      {"wav", "audio/x-wav"},
  };
  for (const auto& [e, type] : kTypes)
    if (ext == e) return type;
  return "application/octet-stream";
}

void MediaIndex::write_listing(const std::vector<MediaEntry>& entries, std::ostream& out) {
  for (const auto& e : entries)
    out << e.path << '\t' << e.mime_type << '\t' << e.size << '\t' << utc_stamp(e.scanned, false)
        << '\n';
}

Result<std::size_t> MediaIndex::print_index(const fs::path& data_folder, std::ostream& out) {
  std::error_code ec;
  // Must come before open(), which would create the folder and the index. With the error code, a
  // failed check returns 0 entries instead of throwing.
  if (!fs::exists(data_folder / kFileName, ec)) return std::size_t{0};
  const std::unique_ptr<MediaIndex> index = GR_TRY(open(data_folder));
  const std::vector<MediaEntry> entries = GR_TRY(index->list());
  write_listing(entries, out);
  return entries.size();
}

}  // namespace gr
