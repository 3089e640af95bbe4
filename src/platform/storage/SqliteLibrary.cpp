/*
 * Defines the SQLite function stubs over one shared library object, which load() loads.
 */
#include "platform/storage/SqliteLibrary.h"

#include <sqlite3.h>

#include "platform/storage/SqliteFunctions.h"
#include "SqliteFunctions.versions.h"

GR_LIBRARY_FUNCTIONS(GR_SQLITE_FUNCTIONS, gr::sqlite::library())

namespace gr::sqlite {

SharedLibrary& library() {
  // A local static is built once, on first use, even with several threads calling.
  static SharedLibrary library(GR_SONAME_SQLITE3, GR_PACKAGE_SQLITE3, "stored settings and the media index", GR_LIBRARY_TABLE(GR_SQLITE_FUNCTIONS));
  return library;
}

Result<void> load() { return library().load(); }

}  // namespace gr::sqlite
