#include "platform/services/SafeFileCopy.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2, RENAME_NOREPLACE (glibc)
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace gr {
namespace {

// One owner per file descriptor.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Closes now and reports the result: close can report a write error that fsync did not.
  int close() { return ::close(std::exchange(fd_, -1)); }

 private:
  int fd_;
};

std::string reason() { return std::strerror(errno); }

Result<void> failed(std::string what) { return Error{std::move(what)}; }

Result<void> exists(const std::string& destination) {
  return Error{destination + " already exists; it is left as it is and the source is kept", ErrorKind::Exists};
}

std::string folder_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool write_all(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Renames without ever replacing an existing file. Returns 0, or the errno.
int rename_no_replace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
  // The file system cannot rename without replacing: link() also refuses an existing name.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

Result<void> copy_file_safely(const std::string& source, const std::string& destination,
                                const std::function<void(SafeCopyStage)>& at_stage) {
  auto stage = [&](SafeCopyStage s) {
    if (at_stage) at_stage(s);
  };
  if (source.empty()) return failed("copy: the source path is empty");
  if (destination.empty()) return failed("copy of " + source + ": the destination path is empty");

  Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return failed("cannot open " + source + ": " + reason());
  struct stat source_stat {};
  if (::fstat(in.get(), &source_stat) != 0) return failed("cannot read " + source + ": " + reason());
  if (!S_ISREG(source_stat.st_mode)) return failed(source + " is not a regular file");

  struct stat existing {};
  if (::lstat(destination.c_str(), &existing) == 0) return exists(destination);

  const std::string folder = folder_of(destination);
  std::string temporary = folder + "/." + name_of(destination) + ".part-XXXXXX";
  std::vector<char> pattern(temporary.begin(), temporary.end());
  pattern.push_back('\0');
  Descriptor out(::mkostemp(pattern.data(), O_CLOEXEC));
  if (out.get() < 0) return failed("cannot create a file in " + folder + ": " + reason());
  temporary.assign(pattern.data());
  // From here on every failure removes the temporary file.
  auto failed_after_temporary = [&](std::string what) {
    ::unlink(temporary.c_str());
    return failed(std::move(what));
  };
  stage(SafeCopyStage::TemporaryCreated);

  const auto expected = static_cast<std::uint64_t>(source_stat.st_size);
  std::uint64_t written = 0;
  bool half_reported = false;
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed_after_temporary("cannot read " + source + ": " + reason());
    }
    if (n == 0) break;
    if (!write_all(out.get(), buffer.data(), static_cast<std::size_t>(n)))
      return failed_after_temporary("cannot write into " + folder + ": " + reason());
    written += static_cast<std::uint64_t>(n);
    if (!half_reported && written * 2 >= expected) {
      half_reported = true;
      stage(SafeCopyStage::HalfWritten);
    }
  }
  if (!half_reported) stage(SafeCopyStage::HalfWritten);

  // Mode bits follow the source (mkostemp makes 0600).
  ::fchmod(out.get(), source_stat.st_mode & 0777);
  if (::fsync(out.get()) != 0)
    return failed_after_temporary("cannot flush the copy of " + source + ": " + reason());
  struct stat copy_stat {};
  if (::fstat(out.get(), &copy_stat) != 0)
    return failed_after_temporary("cannot check the copy of " + source + ": " + reason());
  if (written != expected || static_cast<std::uint64_t>(copy_stat.st_size) != expected)
    return failed_after_temporary("copy of " + source + " has " +
                                  std::to_string(copy_stat.st_size) + " bytes, the source " +
                                  std::to_string(expected) + " (was it changed while copied?)");
  if (out.close() != 0)
    return failed_after_temporary("cannot finish the copy of " + source + ": " + reason());
  stage(SafeCopyStage::Synced);

  if (const int error = rename_no_replace(temporary, destination); error != 0) {
    ::unlink(temporary.c_str());
    if (error == EEXIST) return exists(destination);
    errno = error;
    return failed("cannot put the copy of " + source + " at " + destination + ": " + reason());
  }
  stage(SafeCopyStage::Renamed);

  // The new name is durable only once the folder itself is on disk.
  Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() >= 0) ::fsync(dir.get());
  return Result<void>::success();
}

}  // namespace gr
