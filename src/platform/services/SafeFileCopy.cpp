/*
 * Copies a regular file through a temporary beside the destination, so the final name appears only
 * once the bytes are complete. Both public functions share copy_file and differ in the PublishMode
 * they pass, which decides what happens to an existing destination. The data goes from the source
 * descriptor through a buffer into the temporary, its size is compared with the source's, and
 * publish_file then puts it in place. Stages are reported along the way to an optional hook.
 */
#include "platform/services/SafeFileCopy.h"

#include "platform/engine/PublishFile.h"

#include <fcntl.h>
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
  // Closes its descriptor on every way out, including an exception from the stage hook. A negative
  // value owns nothing, and copying is deleted because two owners would close the same number
  // twice.
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string reason() { return std::strerror(errno); }

// The kind, not the text, is what lets a caller tell this refusal from an I/O failure.
Result<void> copy_exists(const std::string& destination) {
  return Error{destination + " already exists; it is left as it is and the source is kept", ErrorKind::Exists};
}

// write may accept fewer bytes than asked, so the loop advances by what was taken and retries
// after a signal (EINTR). On false, errno still holds the cause for reason().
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

}  // namespace

namespace {

// The copy itself; Keep refuses an existing destination, Replace replaces a regular file there.
Result<std::filesystem::path> copy_file(const std::string& source, const std::string& destination, PublishMode mode,
                                        const std::function<void(SafeCopyStage)>& at_stage) {
  auto failed = [](std::string what) { return Result<std::filesystem::path>(Error{std::move(what)}); };
  auto exists = [](const std::string& destination) {
    return Result<std::filesystem::path>(copy_exists(destination).take_error());
  };
  auto stage = [&](SafeCopyStage s) {
    // Calling an empty std::function would throw, and copy_file_over passes an empty one.
    if (at_stage) at_stage(s);
  };
  if (source.empty()) return failed("copy: the source path is empty");
  if (destination.empty()) return failed("copy of " + source + ": the destination path is empty");

  Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) return failed("cannot open " + source + ": " + reason());
  struct stat source_stat {};
  // Asked of the open descriptor, not the path, so type and size belong to the very file being
  // read even if the name is reused meanwhile.
  if (::fstat(in.get(), &source_stat) != 0) return failed("cannot read " + source + ": " + reason());
  if (!S_ISREG(source_stat.st_mode)) return failed(source + " is not a regular file");

  // The temporary first: making it also clears a killed copy's leftovers from the folder.
  auto made = PublishTemporary::beside(destination);
  if (!made) return failed(made.error());
  struct stat existing {};
  // lstat does not follow links, so even a dangling symbolic link counts as existing. This check
  // only spares a useless copy; publishing in Keep mode decides again at the end.
  if (mode == PublishMode::Keep && ::lstat(destination.c_str(), &existing) == 0) return exists(destination);
  PublishTemporary& temp = made.value();
  const int out = temp.descriptor();
  stage(SafeCopyStage::TemporaryCreated);

  // The size before the first read is the yardstick for the halfway mark and the final check.
  const auto expected = static_cast<std::uint64_t>(source_stat.st_size);
  std::uint64_t written = 0;
  bool half_reported = false;
  std::vector<char> buffer(1 << 20);
  for (;;) {
    const ssize_t n = ::read(in.get(), buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed("cannot read " + source + ": " + reason());
    }
    if (n == 0) break;
    if (!write_all(out, buffer.data(), static_cast<std::size_t>(n)))
      return failed("cannot write the copy of " + source + " beside " + destination + ": " + reason());
    written += static_cast<std::uint64_t>(n);
    stage(SafeCopyStage::ChunkWritten);
    // With full reads of 1 MiB, a 3 MiB source reports after the second chunk: 1 * 2 < 3, then 2 *
    // 2 >= 3. The flag keeps it to one report.
    if (!half_reported && written * 2 >= expected) {
      half_reported = true;
      stage(SafeCopyStage::HalfWritten);
    }
  }
  // An empty source ends the loop before any chunk, so its halfway stage is reported here.
  if (!half_reported) stage(SafeCopyStage::HalfWritten);

  // Mode bits follow the source.
  ::fchmod(out, source_stat.st_mode & 0777);
  struct stat copy_stat {};
  if (::fstat(out, &copy_stat) != 0) return failed("cannot check the copy of " + source + ": " + reason());
  // Reading goes on to the end of the file, so growth shows as well as shrinking: 100 bytes
  // expected and 120 read is refused before anything is published.
  if (written != expected || static_cast<std::uint64_t>(copy_stat.st_size) != expected)
    return failed("copy of " + source + " has " + std::to_string(copy_stat.st_size) + " bytes, the source " +
                  std::to_string(expected) + " (was it changed while copied?)");

  // Keep: a destination that appears meanwhile is never replaced.
  auto published = publish_file(temp, destination, mode, [&](PublishStep step) {
    // Translates publishing steps into copy stages; Placed is reported as Renamed in both modes.
    if (step == PublishStep::Synced) stage(SafeCopyStage::Synced);
    if (step == PublishStep::Placed) stage(SafeCopyStage::Renamed);
  });
  if (!published) {
    // A destination that appeared after the early lstat check gives the caller the same error as
    // one found there.
    if (published.error_kind() == ErrorKind::Exists) return exists(destination);
    return failed("cannot put the copy of " + source + " at " + destination + ": " + published.error());
  }
  return published;
}

}  // namespace

Result<void> copy_file_safely(const std::string& source, const std::string& destination,
                              const std::function<void(SafeCopyStage)>& at_stage) {
  auto copied = copy_file(source, destination, PublishMode::Keep, at_stage);
  if (!copied) return copied.take_error();
  return Result<void>::success();
}

Result<std::filesystem::path> copy_file_over(const std::string& source, const std::string& destination) {
  return copy_file(source, destination, PublishMode::Replace, {});
}

}  // namespace gr
