#pragma once
// A file (or standard input) read in order straight into the places the caller names: a list of
// (address, length) pieces filled by one `readv` for up to 1024 of them at a time, with no buffer
// between the kernel and the caller's memory. For inputs read piece by piece whose bytes go to
// scattered places, such as the rows of raw frames stored bottom-up.
//
//   auto input = RawInput::open(path);           // or RawInput::standard_input()
//   std::vector<RawInput::Piece> rows = ...;     // where each run of bytes goes, in input order
//   Result<std::size_t> got = input.value().read(rows);   // fewer bytes only at the end
//
// Reads interrupted by a signal are taken up again; a short read of a pipe is read on until the
// pieces are full or the input ends. Danger: standard input is read from its descriptor, so any
// bytes an std::istream buffered from it before are not seen; read it through this alone.
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>

#include "platform/engine/Result.h"

namespace gr {

class RawInput {
 public:
  struct Piece {
    void* data;
    std::size_t size;
  };

  // Fails with "Could not open <file>: <reason>".
  static Result<RawInput> open(const std::filesystem::path& file);
  // Standard input, which stays open after this one goes.
  static RawInput standard_input();

  RawInput(RawInput&& other) noexcept;
  RawInput& operator=(RawInput&& other) noexcept;
  RawInput(const RawInput&) = delete;
  RawInput& operator=(const RawInput&) = delete;
  ~RawInput();

  // Fills the pieces in order. Returns the number of bytes read, which is their whole size unless
  // the input ended first; fails with the system's reason when a read fails.
  Result<std::size_t> read(std::span<const Piece> pieces);

 private:
  RawInput(int fd, bool owned) : fd_(fd), owned_(owned) {}
  int fd_ = -1;
  bool owned_ = false;
};

}  // namespace gr
