#pragma once
// Compresses one frame's palette indices with the GIF variant of LZW and appends the result as GIF
// image data: the minimum code size byte, data sub-blocks of at most 254 bytes, the terminator 0.
//
// Codes start one bit wider than the minimum code size (9 bits for 8-bit indices), grow by a bit
// whenever the next free code no longer fits, up to 12 bits; when all 4096 codes are taken the table
// is cleared and a clear code sent. The string table is an open-addressing hash in two arrays of
// 5003 integers (keys and codes). The hash layout only decides where a string is kept, never which
// code it gets, so any faster table that assigned codes in the same order would give the same bytes.
//
// Dangers: every index must be below 2^colorDepth; larger values corrupt the stream (they are
// checked). Zero pixels cannot be encoded (checked).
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

  // `pixels`: `count` indices, each below 2^colorDepth (colorDepth 1..8).
  LzwEncoder(const std::uint8_t* pixels, std::size_t count, int colorDepth);

  // Appends the image data to `out`.
  void Encode(std::vector<std::uint8_t>& out);

 private:
  int NextPixel();
  void Output(int code);
  void PutByte(std::uint8_t byte);
  void FlushBlock();
  void ClearHash();

  const std::uint8_t* pixels_;
  std::size_t remaining_;
  int init_code_size_;

  int htab_[kHashSize];
  int codetab_[kHashSize];

  int n_bits_ = 0;
  int maxcode_ = 0;
  int init_bits_ = 0;
  int clear_code_ = 0;
  int eof_code_ = 0;
  int free_ent_ = 0;
  bool clear_flag_ = false;
  std::uint32_t cur_accum_ = 0;
  int cur_bits_ = 0;

  std::vector<std::uint8_t>* out_ = nullptr;
  std::size_t block_start_ = 0;  // position of the current block's length byte in *out_
  int block_count_ = 0;          // data bytes in the current block
};

}  // namespace gr
