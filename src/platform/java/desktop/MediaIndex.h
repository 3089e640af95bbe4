#pragma once
// The desktop media library: what the media scanner stand-in has indexed, kept in an SQLite table
// in the data folder (file "media-index.sqlite3"), so a user or a test can list what the app
// registered with the "gallery".
//
// One row a path: the path as scanned, the MIME type (from the extension, unless the scan named
// one), the file's size and modification time, and the time of the last scan. Scanning a path
// again updates its row; scanning a path with no file removes its row, as Android's scanner does.
// Every statement is prepared; paths are bound, never spliced into SQL.
//
// Dangers: a corrupt index file is reported in the log and moved aside to
// "media-index.sqlite3.corrupt-<time>", then a fresh index is started; it is never overwritten.
// Not thread-safe: use it from the main thread (the scanner stand-in does).
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Result.h"

struct sqlite3;

namespace gr {

struct MediaEntry {
  std::string path;
  std::string mime_type;
  std::int64_t size = 0;
  std::int64_t modified = 0;  // seconds since 1970 (UTC)
  std::int64_t scanned = 0;   // seconds since 1970 (UTC)
};

class MediaIndex {
 public:
  static constexpr std::string_view kFileName = "media-index.sqlite3";

  // Opens (or creates) the index in `data_folder`, creating the folder if needed. Fails naming
  // the file when it can neither be opened nor started afresh.
  static Result<std::unique_ptr<MediaIndex>> open(const std::filesystem::path& data_folder);
  ~MediaIndex();
  MediaIndex(const MediaIndex&) = delete;
  MediaIndex& operator=(const MediaIndex&) = delete;

  // Indexes the file at `path` (or drops its row when no file is there). `mime_type` overrides
  // the type guessed from the extension. A failure of the index file names it.
  Result<void> scan(const std::string& path, const std::optional<std::string>& mime_type = std::nullopt);
  Result<std::vector<MediaEntry>> list() const;  // ordered by path
  Result<std::optional<MediaEntry>> find(const std::string& path) const;
  const std::filesystem::path& file() const { return file_; }

  // "video/mp4", "image/gif", ...; "application/octet-stream" for an unknown extension. The
  // extension is compared without regard to case.
  static std::string mime_type_for(std::string_view path);
  // One line an entry: path, MIME type, size in bytes, scan time (UTC), separated by tabs.
  static void write_listing(const std::vector<MediaEntry>& entries, std::ostream& out);
  // Lists the index of `data_folder` (for a CLI command); returns the number of entries. Writes
  // nothing, and creates nothing, when the folder has no index yet.
  static Result<std::size_t> print_index(const std::filesystem::path& data_folder, std::ostream& out);

 private:
  MediaIndex(std::filesystem::path file, sqlite3* db);

  std::filesystem::path file_;
  sqlite3* db_;
};

}  // namespace gr
