#pragma once
// The library archive the app fetches once: where it comes from, what it must hash to, where it
// is kept, and the stored setting that marks it present.
//
// Settings (AppConfig): "library_base_url" is the library server's base address (http, https or
// file); the archive is at that address + "/apps/public/lib/tonepatch-release.aar".
// "library_sha256" is the archive's expected SHA-256 (hexadecimal). Neither value is ever logged.
// The Session fills both, when unset, with the archive shipped under assets/library (a file
// address and the digest written beside it), so a fresh install works without a network.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace gr {

class AppConfig;

inline constexpr std::string_view kLibraryBaseUrlSetting = "library_base_url";
inline constexpr std::string_view kLibraryDigestSetting = "library_sha256";
inline constexpr std::string_view kLibraryArchivePath = "/apps/public/lib/tonepatch-release.aar";
inline constexpr std::string_view kLibraryArchiveName = "tonepatch-release.aar";
// Stored setting: present once the archive is stored; only its presence is read.
inline constexpr std::string_view kLibraryStoredKey = "lib";
inline constexpr std::string_view kLibraryStoredValue = "yeah";

// Fills the two settings where they are unset from the archive shipped in `shipped_folder`
// (assets/library): the base address becomes its file address, the digest the one written in
// "<archive>.sha256" beside the archive. A missing or unreadable digest file leaves the digest
// unset (every attempt then fails, with the setting named in the log).
void apply_library_defaults(AppConfig& config, const std::filesystem::path& shipped_folder);

// The archive's address from the settings; nothing when the base address is not set.
std::optional<std::string> library_archive_url(const AppConfig& config);
// Where the archive is kept: the data folder + "/tonepatch-release.aar".
std::string library_archive_file(std::string_view data_folder);

}  // namespace gr
