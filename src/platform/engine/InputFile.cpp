/*
 * Checks that a path names a regular file, reads it whole within a byte limit, and returns failed
 * system calls as messages in a `Result`. `read_input_file` does its checks and its reading on one
 * open descriptor and treats the reported size only as a first guess, reading on until the system
 * reports the end. `regular_file_size` asks by path and opens nothing.
 */
#include "platform/engine/InputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace gr {
namespace {

std::string errno_text(int error) { return std::generic_category().message(error); }

const char* kind_of(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISFIFO(mode)) return "a pipe";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";  // what is left: nothing a file name should name
}

// Closes the file on every way out of the reading function; a negative number from a failed open
// is left alone.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::string byte_size_text(std::uint64_t bytes) {
  static const char* const units[] = {"bytes", "KB", "MB", "GB", "TB"};
  double value = static_cast<double>(bytes);
  std::size_t unit = 0;
  // Divides by 1024 and stops at the last unit, so larger counts stay in TB.
  while (value >= 1024 && unit + 1 < std::size(units)) {
    value /= 1024;
    ++unit;
  }
  char text[32];
  // Whole values are shown without a decimal: 1024 gives "1 KB" and 1536 gives "1.5 KB". The test
  // is on the unrounded value, so 1025 gives "1.0 KB".
  if (unit == 0 || value == static_cast<double>(static_cast<std::uint64_t>(value)))
    std::snprintf(text, sizeof text, "%llu %s", static_cast<unsigned long long>(value), units[unit]);
  else
    std::snprintf(text, sizeof text, "%.1f %s", value, units[unit]);
  return text;
}

Result<std::uint64_t> regular_file_size(const std::filesystem::path& file, std::string_view what) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0)
    return Result<std::uint64_t>::failure(file.string() + ": cannot open the " + std::string(what) + ": " +
                                          errno_text(errno));
  if (!S_ISREG(info.st_mode))
    return Result<std::uint64_t>::failure(file.string() + ": " + kind_of(info.st_mode) + ", not a " + std::string(what));
  return static_cast<std::uint64_t>(info.st_size);
}

Result<std::string> read_input_file(const std::filesystem::path& file, std::string_view what, std::uint64_t max_bytes) {
  using Read = Result<std::string>;
  const std::string name = file.string();
  const std::string kind(what);
  // O_NONBLOCK: opening a pipe would otherwise wait for a writer; it is refused below anyway.
  Descriptor d{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY)};
  if (d.fd < 0) {
    return Read::failure(name + ": cannot open the " + kind + ": " + errno_text(errno));
  }
  struct stat info {};
  if (::fstat(d.fd, &info) != 0) return Read::failure(name + ": cannot read the " + kind + ": " + errno_text(errno));
  if (!S_ISREG(info.st_mode)) return Read::failure(name + ": " + kind_of(info.st_mode) + ", not a " + kind);
  // Takes the size as text because the exact number is known only from fstat; once the file has
  // outgrown it, all that can be said is "more than" the limit.
  const auto too_large = [&](const std::string& size) {
    return Read::failure(name + ": the " + kind + " is " + size + ", over the limit of " + byte_size_text(max_bytes) +
                         " (" + std::to_string(max_bytes) + " bytes) for a " + kind);
  };
  const auto size = static_cast<std::uint64_t>(info.st_size);
  // Comes before the buffer is sized, so an oversized file costs no memory.
  if (size > max_bytes) return too_large(std::to_string(size) + " bytes");
  ::fcntl(d.fd, F_SETFL, ::fcntl(d.fd, F_GETFL) & ~O_NONBLOCK);
  std::string bytes;
  bytes.resize(static_cast<std::size_t>(size));
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) {
      // The file may have grown since fstat: read on in steps, up to one byte past the limit.
      if (got > max_bytes) return too_large("more than " + std::to_string(max_bytes) + " bytes");
      // `got` is at most the limit here, so the subtraction cannot go below zero. With a limit of
      // 100 and 100 bytes read, room is 1: if that read gives nothing, the file fits exactly; if
      // it gives a byte, the next round refuses the file.
      const std::uint64_t room = max_bytes - got + 1;
      bytes.resize(got + static_cast<std::size_t>(std::min<std::uint64_t>(room, 64 * 1024)));
    }
    const ssize_t n = ::read(d.fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      // A signal interrupted the call before any data arrived, so the same read is tried again.
      if (errno == EINTR) continue;
      return Read::failure(name + ": cannot read the " + kind + ": " + errno_text(errno));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got > max_bytes) return too_large("more than " + std::to_string(max_bytes) + " bytes");
  // Cuts off the unused end of the last step: a 10-byte file without a limit leaves a buffer of
  // 65546 bytes, of which 10 are kept.
  bytes.resize(got);
  return bytes;
}

Result<std::filesystem::path> absolute_path(const std::filesystem::path& path, std::string_view what) {
  std::error_code ec;
  // The overload with `ec` reports a missing working folder instead of throwing.
  std::filesystem::path absolute = std::filesystem::absolute(path, ec);
  if (ec)
    return Error{std::string(what) + ": a path relative to the working folder, which cannot be read (" + ec.message() +
                 "; it may have been removed): give a full path or change to an existing folder"};
  return absolute;
}

}  // namespace gr
