/*
 * Makes folders tied to one process and deletes them with the object that owns them. The process
 * id is part of the folder's name, so a later run can tell from the name alone whose folder it is
 * and clear it once that process has ended. An empty path_ marks an object that owns nothing.
 */
#include "platform/services/PrivateFolder.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace gr {
namespace {

constexpr std::string_view kPrefix = ".glyphreel-";

// The process id in a private folder's name, 0 for any other name.
pid_t owner_of(const std::string& name) {
  if (name.compare(0, kPrefix.size(), kPrefix) != 0) return 0;
  pid_t pid = 0;
  std::size_t at = kPrefix.size();
  for (; at < name.size() && name[at] >= '0' && name[at] <= '9'; ++at) {
    // Checked before multiplying: the largest result is 100,000,000 * 10 + 9, which fits a 32-bit
    // pid_t.
    if (pid > 100'000'000) return 0;
    pid = pid * 10 + (name[at] - '0');
  }
  // After the digits exactly '-' and six characters must remain: ".glyphreel-42-a1B2c3" has 20
  // characters and its digits end at 13, so 13 + 7 = 20 and the result is 42.
  if (at == kPrefix.size() || at + 7 != name.size() || name[at] != '-') return 0;
  return pid;
}

}  // namespace

void PrivateFolder::remove_ended_runs(const std::filesystem::path& parent) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
    const pid_t owner = owner_of(it->path().filename().string());
    if (owner == 0 || owner == ::getpid()) continue;
    std::error_code kind;
    if (!std::filesystem::is_directory(it->symlink_status(kind))) continue;
    // Signal 0 only tests for existence. EPERM means the process exists under another user, so
    // ESRCH alone allows deletion.
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;  // running, or not ours to judge
    std::error_code ignored;
    std::filesystem::remove_all(it->path(), ignored);
  }
}

Result<PrivateFolder> PrivateFolder::inside(const std::filesystem::path& parent) {
  std::error_code ec;
  std::filesystem::create_directories(parent, ec);
  if (ec) return Error{"cannot create the folder " + parent.string() + ": " + ec.message()};
  remove_ended_runs(parent);
  std::string pattern = (parent / (std::string(kPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (::mkdtemp(name.data()) == nullptr)
    return Error{"cannot create a folder in " + parent.string() + ": " + std::strerror(errno)};
  return PrivateFolder(std::filesystem::path(name.data()));
}

PrivateFolder::PrivateFolder(PrivateFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

PrivateFolder& PrivateFolder::operator=(PrivateFolder&& other) noexcept {
  if (this != &other) {
    // The folder held so far is deleted before the other's is taken over; emptying other.path_
    // keeps its destructor from deleting the moved folder.
    remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

PrivateFolder::~PrivateFolder() { remove(); }

void PrivateFolder::remove() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
  path_.clear();
}

}  // namespace gr
