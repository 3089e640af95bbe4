/*
 * Works out where the library archive is fetched from and stored, and fills in the settings for
 * the shipped copy.
 */
#include "board/LibraryArchive.h"

#include <fstream>

#include "platform/services/AppConfig.h"

namespace gr {

std::optional<std::string> library_archive_url(const AppConfig& config) {
  std::optional<std::string> base = config.get(kLibraryBaseUrlSetting);
  // A missing and an empty base address both mean that there is no archive to fetch.
  if (!base || base->empty()) return std::nullopt;
  while (!base->empty() && base->back() == '/') base->pop_back();
  return *base + std::string(kLibraryArchivePath);
}

void apply_library_defaults(AppConfig& config, const std::filesystem::path& shipped_folder) {
  const std::filesystem::path folder = std::filesystem::absolute(shipped_folder).lexically_normal();
  if (!config.has(kLibraryBaseUrlSetting)) config.set(kLibraryBaseUrlSetting, "file://" + folder.string());
  if (!config.has(kLibraryDigestSetting)) {
    // The stream reads up to the first white space, so a file name after the digest is ignored.
    // Without a readable file the setting stays unset.
    std::ifstream in(folder.string() + std::string(kLibraryArchivePath) + ".sha256");
    std::string digest;
    if (in >> digest) config.set(kLibraryDigestSetting, digest);
  }
}

std::string library_archive_file(std::string_view data_folder) {
  return std::string(data_folder) + "/" + std::string(kLibraryArchiveName);
}

}  // namespace gr
