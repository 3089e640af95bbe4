#pragma once
// Asset bundles made by tests: fonts from the system's font packages under the names a bundle
// gives them, and entries of made-up bytes.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/bundle/AssetBundleWriter.h"
#include "support/FontFixtures.h"

namespace gr::testing {

inline BundleEntry font_entry(std::string name, const std::filesystem::path& font = kDejaVuSans) {
  return {std::move(name), read_bundle_source(font).value()};
}

inline BundleEntry text_entry(std::string name, const std::string& text) {
  return {std::move(name), std::vector<std::uint8_t>(text.begin(), text.end())};
}

// Changes the CRC-32 that a bundle's headers (the entry's own and the central directory's) give
// for `entry`, so its bytes no longer match it; the archive stays consistent otherwise.
inline void change_entry_crc(const std::filesystem::path& file, const std::string& entry) {
  std::string zip;
  {
    std::ifstream in(file, std::ios::binary);
    zip.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(zip[at]) | static_cast<unsigned char>(zip[at + 1]) << 8);
  };
  int changed = 0;
  for (std::size_t at = 0; at + 46 < zip.size(); ++at) {
    // Local header "PK\3\4": CRC at 14, name length at 26, name at 30. Central directory
    // "PK\1\2": CRC at 16, name length at 28, name at 46.
    const bool local = zip.compare(at, 4, "PK\3\4") == 0, central = zip.compare(at, 4, "PK\1\2") == 0;
    if (!local && !central) continue;
    const std::size_t name_at = at + (local ? 30 : 46), length = u16(at + (local ? 26 : 28));
    if (zip.compare(name_at, length, entry) != 0 || length != entry.size()) continue;
    zip[at + (local ? 14 : 16)] ^= 0x5A;
    ++changed;
  }
  if (changed != 2) throw std::runtime_error("change_entry_crc: no entry \"" + entry + "\" in " + file.string());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << zip;
}

inline void write_bundle(const std::filesystem::path& file, const std::vector<BundleEntry>& entries) {
  std::filesystem::create_directories(file.parent_path());
  const Result<void> written = write_asset_bundle(file, entries);
  if (!written) throw std::runtime_error(written.error());
}

}  // namespace gr::testing
