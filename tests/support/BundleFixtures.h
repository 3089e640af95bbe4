#pragma once
// Asset bundles made by tests: fonts from the system's font packages under the names a bundle
// gives them, and entries of made-up bytes.
#include <filesystem>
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

inline void write_bundle(const std::filesystem::path& file, const std::vector<BundleEntry>& entries) {
  std::filesystem::create_directories(file.parent_path());
  const Result<void> written = write_asset_bundle(file, entries);
  if (!written) throw std::runtime_error(written.error());
}

}  // namespace gr::testing
