/*
 * Defines the functions listed in ZipFunctions.h over one SharedLibrary object, created on the
 * first call of library() and used by load().
 */
#include "platform/bundle/ZipLibrary.h"

#include <zip.h>

#include "platform/bundle/ZipFunctions.h"
#include "ZipFunctions.versions.h"

GR_LIBRARY_FUNCTIONS(GR_ZIP_FUNCTIONS, gr::libzip::library())

namespace gr::libzip {

SharedLibrary& library() {
  static SharedLibrary library(GR_SONAME_ZIP, GR_PACKAGE_ZIP, "asset bundles", GR_LIBRARY_TABLE(GR_ZIP_FUNCTIONS));
  return library;
}

Result<void> load() { return library().load(); }

}  // namespace gr::libzip
