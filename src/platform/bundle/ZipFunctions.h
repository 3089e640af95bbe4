#pragma once
// Every libzip function the code calls: F(name, result, parameters, arguments), or CUSTOM(name)
// for one whose stub is written by hand (see platform/engine/SharedLibrary.h). A new call is one
// more line here; until then the link fails.
#define GR_ZIP_FUNCTIONS(F, CUSTOM) \
  F(zip_close, int, (zip_t* archive), (archive)) \
  F(zip_discard, void, (zip_t* archive), (archive)) \
  F(zip_error_fini, void, (zip_error_t* error), (error)) \
  F(zip_error_init, void, (zip_error_t* error), (error)) \
  F(zip_error_strerror, const char*, (zip_error_t* error), (error)) \
  F(zip_fclose, int, (zip_file_t* file), (file)) \
  F(zip_file_add, zip_int64_t, (zip_t* archive, const char* name, zip_source_t* source, zip_flags_t flags), (archive, name, source, flags)) \
  F(zip_file_strerror, const char*, (zip_file_t* file), (file)) \
  F(zip_fopen_index, zip_file_t*, (zip_t* archive, zip_uint64_t index, zip_flags_t flags), (archive, index, flags)) \
  F(zip_fread, zip_int64_t, (zip_file_t* file, void* buffer, zip_uint64_t length), (file, buffer, length)) \
  F(zip_get_name, const char*, (zip_t* archive, zip_uint64_t index, zip_flags_t flags), (archive, index, flags)) \
  F(zip_get_num_entries, zip_int64_t, (zip_t* archive, zip_flags_t flags), (archive, flags)) \
  F(zip_open_from_source, zip_t*, (zip_source_t* source, int open_flags, zip_error_t* error), (source, open_flags, error)) \
  F(zip_source_buffer, zip_source_t*, (zip_t* archive, const void* data, zip_uint64_t length, int free_data), (archive, data, length, free_data)) \
  F(zip_source_buffer_create, zip_source_t*, (const void* data, zip_uint64_t length, int free_data, zip_error_t* error), (data, length, free_data, error)) \
  F(zip_source_close, int, (zip_source_t* source), (source)) \
  F(zip_source_free, void, (zip_source_t* source), (source)) \
  F(zip_source_keep, void, (zip_source_t* source), (source)) \
  F(zip_source_open, int, (zip_source_t* source), (source)) \
  F(zip_source_read, zip_int64_t, (zip_source_t* source, void* buffer, zip_uint64_t length), (source, buffer, length)) \
  F(zip_source_seek, int, (zip_source_t* source, zip_int64_t offset, int whence), (source, offset, whence)) \
  F(zip_source_tell, zip_int64_t, (zip_source_t* source), (source)) \
  F(zip_stat_index, int, (zip_t* archive, zip_uint64_t index, zip_flags_t flags, zip_stat_t* stat), (archive, index, flags, stat)) \
  F(zip_stat_init, void, (zip_stat_t* stat), (stat)) \
  F(zip_strerror, const char*, (zip_t* archive), (archive))
