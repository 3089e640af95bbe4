#pragma once
// Writes an asset bundle (AssetBundle.h): a zip archive whose entries are named as given
// ("fonts (1).ttf", "licences/DejaVu.txt"). The build uses it to pack the font bundle from the
// installed font packages; tests use it to make bundles of their own.
//
// The archive is written under a temporary name in the same folder and renamed into place when
// complete, so a failed write leaves any earlier bundle of that name as it was.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/Result.h"

namespace gr {

struct BundleEntry {
  std::string name;                 // the entry's name in the archive
  std::vector<std::uint8_t> bytes;  // its content
};

Result<void> write_asset_bundle(const std::filesystem::path& file, const std::vector<BundleEntry>& entries);

// Reads a whole file for an entry; a failure names the file.
Result<std::vector<std::uint8_t>> read_bundle_source(const std::filesystem::path& file);

}  // namespace gr
