#pragma once
// SQLite files that the engine keeps in the data folder (stored settings, the media index):
// RAII owners for the handles, and opening with repair — a damaged file is never overwritten.
//
// open_store(file, what, schema, probes) opens (creating) `file`, runs `schema` (CREATE TABLE IF
// NOT EXISTS ...) and prepares each probe statement against it. A file that is not an SQLite
// database, fails SQLite's quick check, or holds a table of another layout is logged at error
// level — "<what> <file> is corrupt (<why>); moved it to <aside> and started anew" — moved aside
// with its side files (journal, WAL) to "<file>.corrupt-<UTC time>", and a fresh file is made.
// Failures that moving would not mend (permissions, a full disk) are errors naming `what` and the
// file.
#include <sqlite3.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Result.h"

namespace gr::sqlite {

struct StatementDeleter {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct DatabaseDeleter {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Database = std::unique_ptr<sqlite3, DatabaseDeleter>;

bool is_corruption(int rc);
// Prepares and runs one statement without parameters or rows; returns SQLite's result code.
int run_once(sqlite3* db, const char* sql);
// Binds text that SQLite copies, so the view need not outlive the statement.
void bind_text(sqlite3_stmt* s, int index, std::string_view text);
// "20261223T081500Z"
std::string utc_stamp();

Result<Database> open_store(const std::filesystem::path& file, std::string_view what, const char* schema,
                            std::initializer_list<const char*> probes);

}  // namespace gr::sqlite
