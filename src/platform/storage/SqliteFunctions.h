#pragma once
// Every SQLite function the code calls: F(name, result, parameters, arguments), or CUSTOM(name)
// for one whose stub is written by hand (see platform/engine/SharedLibrary.h). A new call is one
// more line here; until then the link fails.
#define GR_SQLITE_FUNCTIONS(F, CUSTOM) \
  F(sqlite3_bind_double, int, (sqlite3_stmt* statement, int index, double value), (statement, index, value)) \
  F(sqlite3_bind_int64, int, (sqlite3_stmt* statement, int index, sqlite3_int64 value), (statement, index, value)) \
  F(sqlite3_bind_text, int, (sqlite3_stmt* statement, int index, const char* text, int length, void (*destructor)(void*)), (statement, index, text, length, destructor)) \
  F(sqlite3_busy_timeout, int, (sqlite3* db, int ms), (db, ms)) \
  F(sqlite3_close_v2, int, (sqlite3* db), (db)) \
  F(sqlite3_column_bytes, int, (sqlite3_stmt* statement, int column), (statement, column)) \
  F(sqlite3_column_double, double, (sqlite3_stmt* statement, int column), (statement, column)) \
  F(sqlite3_column_int64, sqlite3_int64, (sqlite3_stmt* statement, int column), (statement, column)) \
  F(sqlite3_column_text, const unsigned char*, (sqlite3_stmt* statement, int column), (statement, column)) \
  F(sqlite3_errmsg, const char*, (sqlite3* db), (db)) \
  F(sqlite3_errstr, const char*, (int code), (code)) \
  F(sqlite3_finalize, int, (sqlite3_stmt* statement), (statement)) \
  F(sqlite3_open_v2, int, (const char* filename, sqlite3** db, int flags, const char* vfs), (filename, db, flags, vfs)) \
  F(sqlite3_prepare_v2, int, (sqlite3* db, const char* sql, int length, sqlite3_stmt** statement, const char** tail), (db, sql, length, statement, tail)) \
  F(sqlite3_step, int, (sqlite3_stmt* statement), (statement))
