/*
 * Fills scattered memory straight from a file descriptor by handing the kernel batches of pieces.
 * The descriptor is either opened here and owned, or standard input and only borrowed; the owned
 * flag moves along with it and decides whether it gets closed. The read loop keeps its place as a
 * piece index and a byte offset, so a short read resumes mid-piece.
 */
#include "platform/engine/RawInput.h"

#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <system_error>
#include <utility>
#include <vector>

namespace gr {
namespace {

// readv refuses a list longer than IOV_MAX, so longer piece lists take several calls.
constexpr std::size_t kPiecesPerCall = IOV_MAX < 1024 ? IOV_MAX : 1024;

}  // namespace

Result<RawInput> RawInput::open(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return Result<RawInput>::failure("Could not open " + file.string() + ": " +
                                     std::generic_category().message(errno));
  return RawInput(fd, true);
}

RawInput RawInput::standard_input() { return RawInput(STDIN_FILENO, false); }

RawInput::RawInput(RawInput&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), owned_(std::exchange(other.owned_, false)) {}

RawInput& RawInput::operator=(RawInput&& other) noexcept {
  if (this != &other) {
    if (owned_ && fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    owned_ = std::exchange(other.owned_, false);
  }
  return *this;
}

RawInput::~RawInput() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

Result<std::size_t> RawInput::read(std::span<const Piece> pieces) {
  std::size_t total = 0;
  std::vector<iovec> vectors;
  std::size_t next = 0;     // the first piece not yet filled
  std::size_t partial = 0;  // bytes of that piece already read
  while (next < pieces.size()) {
    vectors.clear();
    for (std::size_t i = next; i < pieces.size() && vectors.size() < kPiecesPerCall; ++i) {
      const std::size_t skip = i == next ? partial : 0;
      vectors.push_back({static_cast<char*>(pieces[i].data) + skip, pieces[i].size - skip});
    }
    const ssize_t got = ::readv(fd_, vectors.data(), static_cast<int>(vectors.size()));
    if (got < 0) {
      // The position has not moved, so the same batch is simply built again.
      if (errno == EINTR) continue;
      return Result<std::size_t>::failure(std::generic_category().message(errno));
    }
    if (got == 0) break;  // the end of the input
    total += static_cast<std::size_t>(got);
    // Walk past what was filled.
    auto left = static_cast<std::size_t>(got);
    // With two pieces of 100 bytes and 150 read, the first takes 100, the other 50 become partial,
    // and the next call asks for bytes 50 to 99 of the second.
    while (left > 0) {
      const std::size_t room = pieces[next].size - partial;
      if (left < room) {
        partial += left;
        left = 0;
      } else {
        left -= room;
        partial = 0;
        ++next;
      }
    }
    while (next < pieces.size() && pieces[next].size == 0) ++next;
  }
  return total;
}

}  // namespace gr
