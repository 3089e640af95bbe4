/*
 * Opens a file or folder read-only, has the system flush it and closes it again; a failure comes
 * back as text, never as an error code.
 */
#include "platform/engine/FileSync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace gr {
namespace {

std::string sync_path(const std::filesystem::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return "cannot open " + path.string() + " to sync it: " + std::strerror(errno);
  std::string error;
  // The message is built before close, which may change errno.
  if (::fsync(fd) != 0) error = "cannot sync " + path.string() + " to the disk: " + std::strerror(errno);
  ::close(fd);
  return error;
}

}  // namespace

std::string sync_file_to_disk(const std::filesystem::path& file) { return sync_path(file, O_RDONLY); }

std::string sync_folder_to_disk(const std::filesystem::path& folder) {
  // The parent path of a bare name like "a.txt" is empty and means the current folder.
  return sync_path(folder.empty() ? std::filesystem::path(".") : folder, O_RDONLY | O_DIRECTORY);
}

}  // namespace gr
