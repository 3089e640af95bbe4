#pragma once
// Writes an asset bundle (AssetBundle.h): a zip archive whose entries are named as given
// ("fonts (1).ttf", "licences/DejaVu.txt"). The build uses it to pack the font bundle from the
// installed font packages; tests use it to make bundles of their own.
//
// The archive is made in memory and published (publish_file: a temporary in the same folder,
// renamed over any earlier bundle of that name when complete), so a failed write leaves the
// earlier bundle as it was. A bundle without entries cannot be written (zip has no empty form
// here).
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/bundle/AssetBundle.h"
#include "platform/engine/Result.h"

namespace gr {

struct BundleEntry {
  std::string name;                 // the entry's name in the archive
  std::vector<std::uint8_t> bytes;  // its content
};

Result<void> write_asset_bundle(const std::filesystem::path& file, const std::vector<BundleEntry>& entries);

// Reads a whole file for an entry, or a bundle's archive: a regular file of at most `max_bytes`
// (a folder, a pipe or a device is refused by name before anything is read); a failure names the
// file.
Result<std::vector<std::uint8_t>> read_bundle_source(const std::filesystem::path& file,
                                                     std::uint64_t max_bytes = kMaxBundleEntryBytes);

}  // namespace gr
