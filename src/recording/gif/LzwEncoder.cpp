#include "recording/gif/LzwEncoder.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace gr {
namespace {

constexpr int MaxCode(int bits) { return (1 << bits) - 1; }

// The primary slot is (c << kHashShift) ^ prefix: with 5003 slots the shift that keeps the hash
// within 16 bits is 4.
constexpr int HashShift() {
  int shift = 0;
  for (int fcode = LzwEncoder::kHashSize; fcode < 65536; fcode *= 2) ++shift;
  return 8 - shift;
}
constexpr int kHashShift = HashShift();
static_assert(kHashShift == 4);

}  // namespace

LzwEncoder::LzwEncoder(const std::uint8_t* pixels, std::size_t count, int colorDepth)
    : pixels_(pixels), remaining_(count), init_code_size_(std::max(2, colorDepth)) {
  if (count == 0) throw std::invalid_argument("Can't compress an image without pixels.");
  if (colorDepth < 1 || colorDepth > 8)
    throw std::invalid_argument("Colour depth " + std::to_string(colorDepth) + " is outside 1..8.");
  const int limit = 1 << colorDepth;
  for (std::size_t i = 0; i < count; ++i)
    if (pixels[i] >= limit)
      throw std::invalid_argument("Palette index " + std::to_string(pixels[i]) + " at pixel " +
                                  std::to_string(i) + " does not fit " + std::to_string(colorDepth) +
                                  " bits.");
}

int LzwEncoder::NextPixel() {
  if (remaining_ == 0) return kEndOfInput;
  --remaining_;
  return *pixels_++;
}

void LzwEncoder::ClearHash() { std::fill(std::begin(htab_), std::end(htab_), -1); }

void LzwEncoder::PutByte(std::uint8_t byte) {
  std::vector<std::uint8_t>& out = *out_;
  if (block_count_ == 0) {
    block_start_ = out.size();
    out.push_back(0);  // length, filled in when the block is closed
  }
  out.push_back(byte);
  if (++block_count_ == 254) FlushBlock();
}

void LzwEncoder::FlushBlock() {
  if (block_count_ == 0) return;
  (*out_)[block_start_] = static_cast<std::uint8_t>(block_count_);
  block_count_ = 0;
}

// Packs the code least significant bit first, then widens the codes when the next free code no
// longer fits (or narrows them back after a clear).
void LzwEncoder::Output(int code) {
  cur_accum_ &= (1u << cur_bits_) - 1u;
  cur_accum_ |= static_cast<std::uint32_t>(code) << cur_bits_;
  cur_bits_ += n_bits_;
  while (cur_bits_ >= 8) {
    PutByte(static_cast<std::uint8_t>(cur_accum_ & 0xFFu));
    cur_accum_ >>= 8;
    cur_bits_ -= 8;
  }

  if (free_ent_ > maxcode_ || clear_flag_) {
    if (clear_flag_) {
      n_bits_ = init_bits_;
      maxcode_ = MaxCode(n_bits_);
      clear_flag_ = false;
    } else {
      ++n_bits_;
      maxcode_ = n_bits_ == kMaxBits ? kMaxMaxCode : MaxCode(n_bits_);
    }
  }

  if (code == eof_code_) {
    while (cur_bits_ > 0) {
      PutByte(static_cast<std::uint8_t>(cur_accum_ & 0xFFu));
      cur_accum_ >>= 8;
      cur_bits_ -= 8;
    }
    FlushBlock();
  }
}

void LzwEncoder::Encode(std::vector<std::uint8_t>& out) {
  out_ = &out;
  out.push_back(static_cast<std::uint8_t>(init_code_size_));

  init_bits_ = init_code_size_ + 1;
  n_bits_ = init_bits_;
  maxcode_ = MaxCode(n_bits_);
  clear_code_ = 1 << init_code_size_;
  eof_code_ = clear_code_ + 1;
  free_ent_ = clear_code_ + 2;
  clear_flag_ = false;
  cur_accum_ = 0;
  cur_bits_ = 0;
  block_count_ = 0;

  int ent = NextPixel();
  ClearHash();
  Output(clear_code_);

  int c;
  while ((c = NextPixel()) != kEndOfInput) {
    const int fcode = (c << kMaxBits) + ent;
    int i = (c << kHashShift) ^ ent;
    if (htab_[i] == fcode) {
      ent = codetab_[i];
      continue;
    }
    if (htab_[i] >= 0) {  // occupied by another string: probe backwards
      const int disp = i == 0 ? 1 : kHashSize - i;
      bool found = false;
      do {
        if ((i -= disp) < 0) i += kHashSize;
        if (htab_[i] == fcode) {
          found = true;
          break;
        }
      } while (htab_[i] >= 0);
      if (found) {
        ent = codetab_[i];
        continue;
      }
    }
    Output(ent);
    ent = c;
    if (free_ent_ < kMaxMaxCode) {
      codetab_[i] = free_ent_++;
      htab_[i] = fcode;
    } else {
      // The table is full: start over with a clear code.
      ClearHash();
      free_ent_ = clear_code_ + 2;
      clear_flag_ = true;
      Output(clear_code_);
    }
  }
  Output(ent);
  Output(eof_code_);
  out.push_back(0);  // block terminator
  out_ = nullptr;
}

}  // namespace gr
