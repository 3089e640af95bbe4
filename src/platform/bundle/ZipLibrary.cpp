/*
 * Ties the libzip functions used by the bundle classes to one shared library object that is loaded
 * at run time. `library` owns that object, `load` asks it to load and reports the outcome, and the
 * GR_LAZY_FUNCTION lines name each function with its signature and the arguments to pass on.
 * AssetBundle::open and write_asset_bundle call `load` before their first zip_ call, so a library
 * that cannot be loaded comes back as an ordinary failure. A libzip function newly used by those
 * classes belongs in the list too, with the signature that zip.h declares.
 */
#include "platform/bundle/ZipLibrary.h"

#include <zip.h>

namespace gr::libzip {

// A local static is built on the first call, and the language makes that safe when two threads
// arrive together, as a bundle may be opened off the main thread. It also spares the functions
// below from depending on the order in which globals are set up. They all get the same object by
// reference.
SharedLibrary& library() {
  static SharedLibrary library(GR_SONAME_ZIP, "asset bundles");
  return library;
}

// Callers test the result and put its error into a message of their own that names the bundle.
Result<void> load() { return library().load(); }

}  // namespace gr::libzip

// Every libzip function the bundle classes call.
GR_LAZY_FUNCTION(gr::libzip::library(), int, zip_close, (zip_t* archive), (archive))
GR_LAZY_FUNCTION(gr::libzip::library(), void, zip_discard, (zip_t* archive), (archive))
GR_LAZY_FUNCTION(gr::libzip::library(), void, zip_error_fini, (zip_error_t* error), (error))
GR_LAZY_FUNCTION(gr::libzip::library(), void, zip_error_init, (zip_error_t* error), (error))
GR_LAZY_FUNCTION(gr::libzip::library(), const char*, zip_error_strerror, (zip_error_t* error), (error))
GR_LAZY_FUNCTION(gr::libzip::library(), int, zip_fclose, (zip_file_t* file), (file))
GR_LAZY_FUNCTION(gr::libzip::library(), zip_int64_t, zip_file_add, (zip_t* archive, const char* name, zip_source_t* source, zip_flags_t flags), (archive, name, source, flags))
GR_LAZY_FUNCTION(gr::libzip::library(), const char*, zip_file_strerror, (zip_file_t* file), (file))
GR_LAZY_FUNCTION(gr::libzip::library(), zip_file_t*, zip_fopen_index, (zip_t* archive, zip_uint64_t index, zip_flags_t flags), (archive, index, flags))
GR_LAZY_FUNCTION(gr::libzip::library(), zip_int64_t, zip_fread, (zip_file_t* file, void* buffer, zip_uint64_t length), (file, buffer, length))
GR_LAZY_FUNCTION(gr::libzip::library(), const char*, zip_get_name, (zip_t* archive, zip_uint64_t index, zip_flags_t flags), (archive, index, flags))
GR_LAZY_FUNCTION(gr::libzip::library(), zip_int64_t, zip_get_num_entries, (zip_t* archive, zip_flags_t flags), (archive, flags))
GR_LAZY_FUNCTION(gr::libzip::library(), zip_t*, zip_open_from_source, (zip_source_t* source, int open_flags, zip_error_t* error), (source, open_flags, error))
GR_LAZY_FUNCTION(gr::libzip::library(), zip_source_t*, zip_source_buffer, (zip_t* archive, const void* data, zip_uint64_t length, int free_data), (archive, data, length, free_data))
GR_LAZY_FUNCTION(gr::libzip::library(), zip_source_t*, zip_source_buffer_create, (const void* data, zip_uint64_t length, int free_data, zip_error_t* error), (data, length, free_data, error))
GR_LAZY_FUNCTION(gr::libzip::library(), int, zip_source_close, (zip_source_t* source), (source))
GR_LAZY_FUNCTION(gr::libzip::library(), void, zip_source_free, (zip_source_t* source), (source))
GR_LAZY_FUNCTION(gr::libzip::library(), void, zip_source_keep, (zip_source_t* source), (source))
GR_LAZY_FUNCTION(gr::libzip::library(), int, zip_source_open, (zip_source_t* source), (source))
GR_LAZY_FUNCTION(gr::libzip::library(), zip_int64_t, zip_source_read, (zip_source_t* source, void* buffer, zip_uint64_t length), (source, buffer, length))
GR_LAZY_FUNCTION(gr::libzip::library(), int, zip_source_seek, (zip_source_t* source, zip_int64_t offset, int whence), (source, offset, whence))
GR_LAZY_FUNCTION(gr::libzip::library(), zip_int64_t, zip_source_tell, (zip_source_t* source), (source))
GR_LAZY_FUNCTION(gr::libzip::library(), int, zip_stat_index, (zip_t* archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat), (archive, index, flags, stat))
GR_LAZY_FUNCTION(gr::libzip::library(), void, zip_stat_init, (zip_stat_t* stat), (stat))
GR_LAZY_FUNCTION(gr::libzip::library(), const char*, zip_strerror, (zip_t* archive), (archive))
