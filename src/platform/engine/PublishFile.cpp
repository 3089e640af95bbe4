/*
 * Writes files so that the final name appears only once the content is complete.
 * PublishTemporary::beside creates a temporary file in the target's folder, write_all fills it,
 * and publish_file flushes it, gives it the final name and then flushes the folder. The temporary
 * owns a descriptor and a path; an empty path means there is nothing left to delete. Its name
 * carries the process id, by which later calls find and remove what ended processes left behind.
 */
#include "platform/engine/PublishFile.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>  // renameat2, RENAME_NOREPLACE (glibc)
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cctype>
#include <charconv>
#include <cstring>
#include <random>
#include <stdexcept>
#include <utility>

#include "platform/engine/Log.h"

namespace gr {
namespace fs = std::filesystem;
namespace {

constexpr std::string_view kPrefix = ".glyphreel-";
constexpr std::string_view kSuffix = ".tmp";
// owner_of requires exactly this many characters, so after a change here leftovers named with the
// old count are no longer recognised.
constexpr int kRandomLetters = 6;
constexpr int kMaxNumber = 9999;

std::string reason(int error) { return std::strerror(error); }

fs::path folder_of(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

// A symbolic link at `target` is followed to the file it names (through any further links, also
// to a name where nothing is yet); anything else is `target` itself.
fs::path follow_links(const fs::path& target) {
  fs::path path = target;
  std::error_code ec;
  // The limit ends a circle of links. A name where nothing exists is not a link, so a dangling
  // link resolves to the missing name it points to.
  for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, ec)); ++hops) {
    const fs::path next = fs::read_symlink(path, ec);
    if (ec) return path;
    // A relative link counts from the folder of the link itself: /a/b pointing to ../c becomes
    // /a/../c, which normalises to /c.
    path = next.is_absolute() ? next : folder_of(path) / next;
  }
  return path.lexically_normal();
}

std::string random_letters() {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // The random start keeps a later process with the same id from repeating the same names.
  static std::atomic<std::uint64_t> counter{std::random_device{}()};
  // splitmix64 of a shared counter: distinct on every call from any thread.
  std::uint64_t x = counter.fetch_add(0x9e3779b97f4a7c15ULL) + 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  x ^= x >> 31;
  std::string letters;
  for (int i = 0; i < kRandomLetters; ++i) {
    // sizeof counts the closing null, hence the minus one: 62 characters. Six of them give about
    // 56.8 billion names, so two calls can still meet, and the caller must handle a name that
    // exists.
    letters += kLetters[x % (sizeof kLetters - 1)];
    x /= sizeof kLetters - 1;
  }
  return letters;
}

// The process id a temporary's name carries; 0 when the name is not one of ours.
pid_t owner_of(std::string_view name) {
  // The prefix ends in '-' and the suffix begins with '.', so the two cannot overlap and both
  // removals below stay within the name.
  if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return 0;
  name.remove_prefix(kPrefix.size());
  name.remove_suffix(kSuffix.size());
  const auto dash = name.find('-');
  if (dash == std::string_view::npos || dash == 0 || name.size() - dash - 1 != kRandomLetters) return 0;
  for (char c : name.substr(dash + 1))
    if (!std::isalnum(static_cast<unsigned char>(c))) return 0;
  pid_t pid = 0;
  const auto digits = name.substr(0, dash);
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
  // The digits must be used up entirely, so "12x" is refused. Zero is refused too: it is the
  // answer for a foreign name, and kill() would take it as the caller's process group.
  if (ec != std::errc() || end != digits.data() + digits.size() || pid <= 0) return 0;
  return pid;
}

}  // namespace

void remove_ended_runs_temporaries(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const pid_t owner = owner_of(name);
    // Files of this process may still be in use, perhaps by another thread.
    if (owner == 0 || owner == ::getpid()) continue;
    // Signal 0 delivers nothing and only asks whether the process exists. ESRCH alone proves that
    // it has ended; EPERM means it runs under another user.
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;  // running, or not ours to judge
    // symlink_status does not follow links, so a link with a matching name is left alone.
    if (!fs::is_regular_file(it->symlink_status(ec))) continue;
    std::error_code ignored;
    fs::remove(it->path(), ignored);
  }
}

namespace {

// Compares device and inode, so different spellings of one folder count as equal. A folder that
// cannot be examined equals nothing.
bool same_folder(const fs::path& a, const fs::path& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// "<stem>_<n><ext>" beside `target`; n = 0 is `target` itself.
fs::path numbered(const fs::path& target, int n) {
  if (n == 0) return target;
  // stem() drops only the last extension: "clip.mp4" with 2 gives "clip_2.mp4", and "a.tar.gz"
  // with 1 gives "a.tar_1.gz".
  fs::path name = target.stem();
  name += "_" + std::to_string(n);
  name += target.extension();
  return target.parent_path() / name;
}

// Names `temp` as `target` without replacing anything: link, then remove the temporary name. Where
// the file system has no hard links, a rename that refuses to replace. Returns 0 or the errno.
int place_keeping(const fs::path& temp, const fs::path& target, bool& temporary_left) {
  // link() fails with EEXIST when the name is taken, so check and naming are one step. Afterwards
  // the file has two names, and the caller has to remove the temporary one.
  if (::link(temp.c_str(), target.c_str()) == 0) {
    temporary_left = true;
    return 0;
  }
  const int error = errno;
  // Only errors that can mean hard links are unsupported lead to the rename; others, EEXIST among
  // them, go back to the caller.
  if (error != EPERM && error != ENOTSUP && error != EOPNOTSUPP && error != ENOSYS) return error;
  if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
    temporary_left = false;
    return 0;
  }
  return errno;
}

}  // namespace

Result<PublishTemporary> PublishTemporary::beside(const fs::path& target, const PublishHook& hook) {
  if (target.empty()) return Result<PublishTemporary>::failure("cannot write a file with an empty name");
  const fs::path folder = folder_of(follow_links(target));
  struct stat st {};
  // Holds 0 for a usable folder, otherwise the errno to report; a path that exists but is no
  // folder gives ENOTDIR.
  const int unusable = ::stat(folder.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  if (unusable != 0)
    return Result<PublishTemporary>::failure("cannot write " + target.string() + ": the folder " + folder.string() +
                                             " cannot hold it: " + reason(unusable));
  remove_ended_runs_temporaries(folder);
  const std::string pid = std::to_string(::getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path path = folder / (std::string(kPrefix) + pid + "-" + random_letters() + std::string(kSuffix));
    // 0666 before the umask, as any other new file of the app.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      // O_EXCL refuses an existing name instead of opening it, so another name is drawn. Any other
      // error would come back on each attempt and ends the loop.
      if (errno == EEXIST) continue;
      return Result<PublishTemporary>::failure("cannot write " + target.string() + ": cannot create a file in " +
                                                    folder.string() + ": " + reason(errno));
    }
    // From here the object owns file and descriptor, so the failure return below also deletes the
    // file.
    PublishTemporary temp(std::move(path), fd);
    if (hook) {
      try {
        hook(PublishStep::Created);
      } catch (const std::exception& e) {
        return Result<PublishTemporary>::failure("cannot write " + target.string() + ": " + e.what());
      }
    }
    return temp;
  }
  return Result<PublishTemporary>::failure("cannot write " + target.string() + ": no free temporary name in " +
                                                folder.string());
}

// Leaves the source with an empty path and descriptor -1, so its destructor does nothing.
PublishTemporary::PublishTemporary(PublishTemporary&& other) noexcept
    : path_(std::exchange(other.path_, {})), fd_(std::exchange(other.fd_, -1)) {}

PublishTemporary& PublishTemporary::operator=(PublishTemporary&& other) noexcept {
  if (this != &other) {
    // The file held so far is deleted before the other one is taken over.
    discard();
    path_ = std::exchange(other.path_, {});
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

PublishTemporary::~PublishTemporary() { discard(); }

void PublishTemporary::close_descriptor() {
  // The member becomes -1 as the descriptor is handed to close(), so a second call cannot close a
  // number that has since been reused.
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

void PublishTemporary::discard() {
  close_descriptor();
  if (!path_.empty()) ::unlink(std::exchange(path_, {}).c_str());
}

Result<void> PublishTemporary::write_all(std::span<const std::uint8_t> bytes) {
  // Use after publishing is a caller's mistake and throws; disk errors come back as a Result.
  if (fd_ < 0) throw std::logic_error("PublishTemporary::write_all after the file was published or discarded");
  const std::uint8_t* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // write() may take less than asked: if 4096 of 10000 bytes go out, the loop continues with the
    // remaining 5904.
    const ssize_t n = ::write(fd_, data, left);
    if (n < 0) {
      // A signal arrived before anything was written, so the same bytes are tried again.
      if (errno == EINTR) continue;
      return Result<void>::failure("cannot write " + path_.string() + ": " + reason(errno));
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return Result<void>::success();
}

// Keep fails when the target exists, Replace takes its place, and the remaining mode moves on to
// numbered names. The steps must stay in this order: flush the content, name the file, flush the
// folder.
Result<fs::path> publish_file(PublishTemporary& temp, const fs::path& target, PublishMode mode,
                                   const PublishHook& hook) {
  using Published = Result<fs::path>;
  if (temp.path_.empty() || temp.fd_ < 0)
    throw std::logic_error("publish_file: the temporary file was already published or discarded");
  // Every failure from here on leaves no temporary behind.
  auto fail = [&](std::string what, ErrorKind kind = ErrorKind::Failed) {
    // Callers have built `what` by now, so it still holds the path and errno that discard() would
    // change.
    temp.discard();
    return Published(Error{"cannot write " + target.string() + ": " + std::move(what), kind});
  };
  // ErrorKind::Exists lets a caller tell a taken name from a failed write.
  auto taken = [&](const fs::path& name) {
    return fail(name.string() + " already exists; it is left as it is", ErrorKind::Exists);
  };
  auto step = [&](PublishStep s) -> std::string {
    if (!hook) return {};
    try {
      hook(s);
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  };

  // Replace writes through a symbolic link and leaves the link in place; the other modes look at
  // the link itself.
  fs::path destination = mode == PublishMode::Replace ? follow_links(target) : target;
  struct stat existing {};
  // lstat does not follow links, so in the modes that do not replace, even a dangling link is
  // found and refused below as not a regular file.
  const bool exists = ::lstat(destination.c_str(), &existing) == 0;
  if (exists && !S_ISREG(existing.st_mode))
    return fail(destination.string() + (S_ISDIR(existing.st_mode) ? " is a folder" : " is not a regular file") +
                "; it is left as it is");
  // Spares the flush when the answer is already known. A file that appears after this check is
  // caught by EEXIST in the loop below.
  if (exists && mode == PublishMode::Keep) return taken(destination);
  // rename() and link() work only within one file system, so the temporary must already be in the
  // destination's folder.
  if (!same_folder(folder_of(destination), folder_of(temp.path_)))
    throw std::logic_error("publish_file: " + temp.path_.string() + " is not in the folder of " +
                           destination.string());

  // A replaced file keeps its permissions, as a copy over it would.
  if (exists && mode == PublishMode::Replace) ::fchmod(temp.fd_, existing.st_mode & 07777);
  // The content must be on the disk before the name points to it, or a power loss could leave the
  // final name on an incomplete file.
  if (::fsync(temp.fd_) != 0) return fail("cannot flush " + temp.path_.string() + " to the disk: " + reason(errno));
  // close() can still report a delayed write error, so its result counts.
  if (::close(std::exchange(temp.fd_, -1)) != 0) return fail("cannot close " + temp.path_.string() + ": " + reason(errno));
  // The last point at which a throwing hook makes the whole call fail and deletes the temporary.
  if (auto why = step(PublishStep::Synced); !why.empty()) return fail(why);

  bool temporary_left = false;
  if (mode == PublishMode::Replace) {
    // rename() swaps the name in one step, so a reader opens either the old file or the new one.
    if (::rename(temp.path_.c_str(), destination.c_str()) != 0)
      return fail("cannot rename " + temp.path_.string() + " to it: " + reason(errno));
  } else {
    int n = 0;
    // Tries the target itself, then _1, _2 and so on up to _9999. Each try claims the name at
    // once, so two writers cannot both get it.
    for (;; ++n) {
      const fs::path candidate = numbered(target, n);
      const int error = place_keeping(temp.path_, candidate, temporary_left);
      if (error == 0) {
        destination = candidate;
        break;
      }
      if (error != EEXIST) return fail("cannot name " + temp.path_.string() + " " + candidate.string() + ": " + reason(error));
      // Keep accepts only the first candidate, the target itself.
      if (mode == PublishMode::Keep) return taken(candidate);
      if (n == kMaxNumber) return fail("every name from " + target.string() + " to _" + std::to_string(kMaxNumber) + " is taken");
    }
  }
  // The file has its name: what follows cannot undo that, so no later failure is reported as
  // a lost file.
  const fs::path temporary = std::exchange(temp.path_, {});
  // A hook that throws here ends the remaining steps, but the second name is still removed and the
  // call succeeds.
  if (auto why = step(PublishStep::Placed); !why.empty()) {
    if (temporary_left) ::unlink(temporary.c_str());
    return Published(destination);
  }
  if (temporary_left) ::unlink(temporary.c_str());
  if (auto why = step(PublishStep::TemporaryRemoved); !why.empty()) return Published(destination);

  const fs::path folder = folder_of(destination);
  // The new name is an entry in the folder, which has to be flushed separately from the file's
  // content.
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || ::fsync(dir) != 0)
    Log::warning("could not flush the folder " + folder.string() + " after writing " + destination.string() + ": " +
                 reason(errno) + " (the file is complete; its name may not survive a power loss)");
  if (dir >= 0) ::close(dir);
  // The hook's error text is dropped because the file is already in place.
  step(PublishStep::FolderSynced);
  return Published(destination);
}

fs::path replace_target_of(const fs::path& target) { return follow_links(target); }

// Judges by the form of the name alone; whether the process still runs plays no part.
bool is_publish_temporary(const std::string& file_name) { return owner_of(file_name) != 0; }

}  // namespace gr
