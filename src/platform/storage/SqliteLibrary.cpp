#include "platform/storage/SqliteLibrary.h"

#include <sqlite3.h>

namespace gr::sqlite {

SharedLibrary& library() {
  static SharedLibrary library(GR_SONAME_SQLITE3, "stored settings and the media index");
  return library;
}

Result<void> load() { return library().load(); }

}  // namespace gr::sqlite

// Every SQLite function the engine and the media index call.
GR_LAZY_FUNCTION(gr::sqlite::library(), int, sqlite3_bind_double, (sqlite3_stmt* statement, int index, double value), (statement, index, value))
GR_LAZY_FUNCTION(gr::sqlite::library(), int, sqlite3_bind_int64, (sqlite3_stmt* statement, int index, sqlite3_int64 value), (statement, index, value))
GR_LAZY_FUNCTION(gr::sqlite::library(), int, sqlite3_bind_text, (sqlite3_stmt* statement, int index, const char* text, int length, void (*destructor)(void*)), (statement, index, text, length, destructor))
GR_LAZY_FUNCTION(gr::sqlite::library(), int, sqlite3_busy_timeout, (sqlite3* db, int ms), (db, ms))
GR_LAZY_FUNCTION(gr::sqlite::library(), int, sqlite3_close_v2, (sqlite3* db), (db))
GR_LAZY_FUNCTION(gr::sqlite::library(), int, sqlite3_column_bytes, (sqlite3_stmt* statement, int column), (statement, column))
GR_LAZY_FUNCTION(gr::sqlite::library(), double, sqlite3_column_double, (sqlite3_stmt* statement, int column), (statement, column))
GR_LAZY_FUNCTION(gr::sqlite::library(), sqlite3_int64, sqlite3_column_int64, (sqlite3_stmt* statement, int column), (statement, column))
GR_LAZY_FUNCTION(gr::sqlite::library(), const unsigned char*, sqlite3_column_text, (sqlite3_stmt* statement, int column), (statement, column))
GR_LAZY_FUNCTION(gr::sqlite::library(), const char*, sqlite3_errmsg, (sqlite3* db), (db))
GR_LAZY_FUNCTION(gr::sqlite::library(), const char*, sqlite3_errstr, (int code), (code))
GR_LAZY_FUNCTION(gr::sqlite::library(), int, sqlite3_finalize, (sqlite3_stmt* statement), (statement))
GR_LAZY_FUNCTION(gr::sqlite::library(), int, sqlite3_open_v2, (const char* filename, sqlite3** db, int flags, const char* vfs), (filename, db, flags, vfs))
GR_LAZY_FUNCTION(gr::sqlite::library(), int, sqlite3_prepare_v2, (sqlite3* db, const char* sql, int length, sqlite3_stmt** statement, const char** tail), (db, sql, length, statement, tail))
GR_LAZY_FUNCTION(gr::sqlite::library(), int, sqlite3_step, (sqlite3_stmt* statement), (statement))
