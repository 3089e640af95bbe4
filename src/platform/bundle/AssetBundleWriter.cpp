/*
 * Builds a zip archive in a libzip memory buffer, copies the finished bytes out and publishes them
 * as a file; it also reads whole files up to a size bound. Entry names are checked first, then
 * libzip is loaded, which must come before the first zip_ call. The target is not touched until
 * the archive is complete in memory.
 */
#include "platform/bundle/AssetBundleWriter.h"

#include "platform/bundle/ZipLibrary.h"
#include "platform/engine/InputFile.h"
#include "platform/engine/PublishFile.h"

#include <zip.h>

#include <cstdio>
#include <set>

namespace gr {

Result<void> write_asset_bundle(const std::filesystem::path& file, const std::vector<BundleEntry>& entries) {
  std::set<std::string> seen;
  for (const BundleEntry& e : entries) {
    if (e.name.empty()) return Result<void>::failure("an entry of the bundle " + file.string() + " has no name");
    if (!seen.insert(e.name).second)
      return Result<void>::failure("the bundle " + file.string() + " would hold \"" + e.name + "\" twice");
  }
  if (auto loaded = libzip::load(); !loaded)
    return Result<void>::failure("cannot make the bundle " + file.string() + ": " + loaded.error());
  // The archive is made in memory, then published: a temporary beside `file`, renamed into place.
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_t* zip = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
  if (!zip) {
    // The message is built before zip_error_fini, which may free the text it is made from. A
    // failed open does not take the buffer over, so it is freed here.
    std::string message = "cannot make the bundle " + file.string() + ": " + zip_error_strerror(&error);
    zip_error_fini(&error);
    if (buffer) zip_source_free(buffer);
    return Result<void>::failure(std::move(message));
  }
  zip_error_fini(&error);
  // Closing or discarding the archive gives up its reference to the buffer; this extra one is what
  // each later zip_source_free(buffer) releases.
  zip_source_keep(buffer);  // the archive's bytes are read from it after closing
  for (const BundleEntry& e : entries) {
    // The final 0 leaves the data owned by the entry. libzip does not copy it and reads it during
    // zip_close, so `entries` must stay unchanged until then.
    zip_source_t* source = zip_source_buffer(zip, e.bytes.data(), e.bytes.size(), 0);
    if (!source || zip_file_add(zip, e.name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      std::string message = "cannot add \"" + e.name + "\" to the bundle " + file.string() + ": " + zip_strerror(zip);
      // zip_file_add takes the source over only when it succeeds; after a failure it still has to
      // be freed here.
      if (source) zip_source_free(source);
      zip_discard(zip);
      zip_source_free(buffer);
      return Result<void>::failure(std::move(message));
    }
  }
  // The archive is really written here. A failed close leaves it open, so its error can still be
  // read and it must then be discarded.
  if (zip_close(zip) != 0) {
    std::string message = "cannot make the bundle " + file.string() + ": " + zip_strerror(zip);
    zip_discard(zip);
    zip_source_free(buffer);
    return Result<void>::failure(std::move(message));
  }
  std::vector<std::uint8_t> bytes;
  if (zip_source_open(buffer) == 0) {
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    bytes.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
    const zip_int64_t got = bytes.empty() ? 0 : zip_source_read(buffer, bytes.data(), bytes.size());
    zip_source_close(buffer);
    if (got != static_cast<zip_int64_t>(bytes.size())) bytes.clear();
  }
  zip_source_free(buffer);
  // A buffer that does not open, a size of zero or less and a short read all leave `bytes` empty,
  // so this one check covers them.
  if (bytes.empty()) return Result<void>::failure("cannot make the bundle " + file.string() + ": the archive came out empty");

  auto temp = PublishTemporary::beside(file);
  if (!temp) return temp.take_error();
  if (auto written = temp.value().write_all(bytes); !written) return written.take_error();
  auto published = publish_file(temp.value(), file, PublishMode::Replace);
  if (!published) return published.take_error();
  return Result<void>::success();
}

Result<std::vector<std::uint8_t>> read_bundle_source(const std::filesystem::path& file, std::uint64_t max_bytes) {
  Result<std::string> bytes = read_input_file(file, "bundle file", max_bytes);
  if (!bytes) return bytes.take_error();
  return std::vector<std::uint8_t>(bytes.value().begin(), bytes.value().end());
}

}  // namespace gr
