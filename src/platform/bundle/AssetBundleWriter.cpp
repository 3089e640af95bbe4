#include "platform/bundle/AssetBundleWriter.h"

#include <zip.h>

#include <fstream>
#include <set>

namespace gr {

Result<void> write_asset_bundle(const std::filesystem::path& file, const std::vector<BundleEntry>& entries) {
  std::set<std::string> seen;
  for (const BundleEntry& e : entries) {
    if (e.name.empty()) return Result<void>::failure("an entry of the bundle " + file.string() + " has no name");
    if (!seen.insert(e.name).second)
      return Result<void>::failure("the bundle " + file.string() + " would hold \"" + e.name + "\" twice");
  }
  // libzip writes the archive to a temporary file beside `file` and renames it on close.
  int err = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!zip) {
    zip_error_t error;
    zip_error_init_with_code(&error, err);
    std::string message = "cannot create the bundle " + file.string() + ": " + zip_error_strerror(&error);
    zip_error_fini(&error);
    return Result<void>::failure(std::move(message));
  }
  for (const BundleEntry& e : entries) {
    zip_source_t* source = zip_source_buffer(zip, e.bytes.data(), e.bytes.size(), 0);
    if (!source || zip_file_add(zip, e.name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
      std::string message = "cannot add \"" + e.name + "\" to the bundle " + file.string() + ": " + zip_strerror(zip);
      if (source) zip_source_free(source);
      zip_discard(zip);
      return Result<void>::failure(std::move(message));
    }
  }
  if (zip_close(zip) != 0) {
    std::string message = "cannot write the bundle " + file.string() + ": " + zip_strerror(zip);
    zip_discard(zip);
    return Result<void>::failure(std::move(message));
  }
  return Result<void>::success();
}

Result<std::vector<std::uint8_t>> read_bundle_source(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return Result<std::vector<std::uint8_t>>::failure("cannot open " + file.string());
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in) return Result<std::vector<std::uint8_t>>::failure("cannot read " + file.string());
  return bytes;
}

}  // namespace gr
