#pragma once
// Compresses one frame's palette indices with the GIF variant of LZW and appends the result as GIF
// image data: the minimum code size byte, data sub-blocks of at most 254 bytes, the terminator 0.
//
// Codes start one bit wider than the minimum code size (9 bits for 8-bit indices), grow by a bit
// whenever the next free code no longer fits, up to 12 bits; when all 4096 codes are taken the table
// is cleared and a clear code sent. The string table is an open-addressing hash in two arrays of
// 5003 entries (keys, and the codes, which fit 16 bits; together they stay within a first-level
// cache). The hash layout only decides where a string is kept, never which code it gets.
//
// `Mode::Runs` (the default) gives the same codes faster, in two ways. Runs of one index (flat
// backgrounds, the bulk of a text clip) take a shortcut: the strings c, cc, ccc, ... of each index
// c are kept in a list by length, so a run is matched by counting its pixels instead of looking
// each one up. The other strings go to a table of 8192 slots (key and code packed in 32 bits,
// multiplicative hash, linear probing), which stays under half full, so a lookup rarely probes
// twice; the 5003-slot table fills to 77% and its misses probe long chains. Before the table, each
// string's last extension is tried (one load: a string is mostly followed by the same index as
// the last time). That entry also counts the string's extensions (0, 1, or more): a string with
// none or one keeps it there only, so when the next index is not that one the string ends without
// a table lookup; at its second extension both go to the table. Most strings that end have at
// most one extension. Each string also remembers the two pixels that last extended it twice in a
// row and the string they led to, so a string that goes on as the last time takes two pixels a
// step. `Mode::Plain` walks every pixel through the 5003-slot table, as the
// algorithm is usually written, to check against.
//
// Dangers: every index must be below 2^color_depth; larger values would corrupt the stream, so they
// are refused, as are zero pixels.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace gr {

class LzwEncoder {
 public:
  static constexpr int kMaxBits = 12;
  static constexpr int kMaxMaxCode = 1 << kMaxBits;  // 4096 codes
  static constexpr int kHashSize = 5003;             // 80% occupancy
  static constexpr int kEndOfInput = -1;             // what the pixel reader returns at the end

  enum class Mode { Runs, Plain };

  // `pixels`: `count` indices, each below 2^color_depth (color_depth 1..8).
  LzwEncoder(const std::uint8_t* pixels, std::size_t count, int color_depth, Mode mode = Mode::Runs);

  // Appends the image data to `out`.
  void encode(std::vector<std::uint8_t>& out);
  // Writes the image data to `out`, which has room for max_encoded_size(count) bytes; returns the
  // number of bytes written.
  std::size_t encode(std::uint8_t* out);
  // The most bytes the image data of `count` pixels can take.
  static std::size_t max_encoded_size(std::size_t count);

 private:
  void clear_tables();

  const std::uint8_t* pixels_;
  std::size_t count_;
  int init_code_size_;
  Mode mode_;
  // Mode::Plain: keys and codes of the 5003-slot table.
  std::int32_t htab_[kHashSize];
  std::uint16_t codetab_[kHashSize];
  // Mode::Runs: key << 12 | code (0 = empty; no string has code 0).
  static constexpr int kPackedBits = 13;
  std::uint32_t packed_[1 << kPackedBits];
  // Mode::Runs: for each string code, the number of its extensions (0, 1, 2 = two or more) << 24 |
  // the last extension looked up or added: (index + 1) << 12 | code of the extended string (0 =
  // none yet). Strings are never removed before a clear, so an entry stays true until then. The
  // extensions of a string that has two or more are all in packed_ as well; the only extension
  // of a string that has one is only here. (Runs of one index, c^k extended by c, are in runs_.)
  std::uint32_t last_child_[kMaxMaxCode];
  // Mode::Runs: for each string code, the two pixels (first | second << 8) << 12 | the code of
  // the string they extend it to, recorded when the string was last extended by one pixel and
  // then one more (0 = none). True until a clear, like last_child_.
  std::uint32_t pair_[kMaxMaxCode];
  // runs_[c][j] is the code of the string of j + 1 pixels of index c: c itself, then the longer
  // ones (Mode::Runs only; those
  // strings are then kept here instead of in the hash table).
  std::vector<std::uint16_t> runs_[256];
};

}  // namespace gr
