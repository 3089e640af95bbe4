#include "recording/gif/LzwEncoder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>
#include <string>

namespace gr {
namespace {

constexpr int max_code(int bits) { return (1 << bits) - 1; }

// The primary slot is (c << kHashShift) ^ prefix: with 5003 slots the shift that keeps the hash
// within 16 bits is 4.
constexpr int hash_shift() {
  int shift = 0;
  for (int fcode = LzwEncoder::kHashSize; fcode < 65536; fcode *= 2) ++shift;
  return 8 - shift;
}
constexpr int kHashShift = hash_shift();
static_assert(kHashShift == 4);

// Packs codes least significant bit first into one run of bytes (the sub-blocks come after, see
// Encode). Bits gather in a 64-bit word; every code stores its low four bytes, and the write
// position moves on by four once 32 bits are full, without a branch (which half the codes would
// take, in no pattern a processor guesses). So up to four bytes past the end are written.
class BitPacker {
 public:
  explicit BitPacker(std::uint8_t* out) : out_(out) {}

  void put(int code, int bits) {
    accum_ |= static_cast<std::uint64_t>(code) << count_;
    count_ += bits;
    const auto word = static_cast<std::uint32_t>(accum_);
    out_[0] = static_cast<std::uint8_t>(word);
    out_[1] = static_cast<std::uint8_t>(word >> 8);
    out_[2] = static_cast<std::uint8_t>(word >> 16);
    out_[3] = static_cast<std::uint8_t>(word >> 24);
    const int full = count_ >= 32 ? 32 : 0;
    out_ += full / 8;
    accum_ >>= full;
    count_ -= full;
  }
  // Writes the remaining bits; returns the end of the written bytes.
  std::uint8_t* finish() {
    for (; count_ > 0; count_ -= 8, accum_ >>= 8) *out_++ = static_cast<std::uint8_t>(accum_);
    return out_;
  }

 private:
  std::uint8_t* out_;
  std::uint64_t accum_ = 0;
  int count_ = 0;
};

// How many of the pixels from `p` on have index `c`, eight at a time.
std::size_t run_length(const std::uint8_t* p, const std::uint8_t* end, int c) {
  const std::uint8_t* q = p;
  const std::uint64_t pattern = 0x0101010101010101ull * static_cast<std::uint8_t>(c);
  while (end - q >= 8) {
    std::uint64_t word;
    std::memcpy(&word, q, 8);
    if (const std::uint64_t diff = word ^ pattern; diff != 0) {
      // The lowest differing byte is the first one in memory on a little-endian machine.
      if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::size_t>(q - p) + static_cast<std::size_t>(std::countr_zero(diff) / 8);
      break;
    }
    q += 8;
  }
  while (q != end && *q == c) ++q;
  return static_cast<std::size_t>(q - p);
}

}  // namespace

LzwEncoder::LzwEncoder(const std::uint8_t* pixels, std::size_t count, int color_depth, Mode mode)
    : pixels_(pixels), count_(count), init_code_size_(std::max(2, color_depth)), mode_(mode) {
  if (count == 0) throw std::invalid_argument("Can't compress an image without pixels.");
  if (color_depth < 1 || color_depth > 8)
    throw std::invalid_argument("Colour depth " + std::to_string(color_depth) + " is outside 1..8.");
  if (color_depth == 8) return;  // every byte fits
  const int limit = 1 << color_depth;
  const std::uint8_t largest = *std::max_element(pixels, pixels + count);
  if (largest >= limit) {
    const auto at = std::find(pixels, pixels + count, largest) - pixels;
    throw std::invalid_argument("Palette index " + std::to_string(largest) + " at pixel " +
                                std::to_string(at) + " does not fit " + std::to_string(color_depth) +
                                " bits.");
  }
}

void LzwEncoder::clear_tables() {
  if (mode_ == Mode::Plain) {
    std::fill(std::begin(htab_), std::end(htab_), -1);
  } else {
    std::fill(std::begin(packed_), std::end(packed_), 0u);
    std::fill(std::begin(last_child_), std::end(last_child_), 0u);
    std::fill(std::begin(pair_), std::end(pair_), 0u);
    for (int c = 0; c < 256; ++c) runs_[c].assign(1, static_cast<std::uint16_t>(c));
  }
}

std::size_t LzwEncoder::max_encoded_size(std::size_t count) {
  // Every pixel its own code, a clear code every ~3800 codes, 12 bits each, one length byte per 254
  // data bytes, the code size byte and the terminator.
  // (The codes are packed first behind a gap of a length byte per block, plus the four bytes
  // the packer may write past the end.)
  const std::size_t codes = count + count / 1024 + 4;
  const std::size_t data = (codes * kMaxBits + 7) / 8;
  return 1 + data + data / 254 + 2 + 1 + 4;
}

void LzwEncoder::encode(std::vector<std::uint8_t>& out) {
  const std::size_t start = out.size();
  out.resize(start + max_encoded_size(count_));
  out.resize(start + encode(out.data() + start));
}

std::size_t LzwEncoder::encode(std::uint8_t* const base) {
  const int init_bits = init_code_size_ + 1;
  const int clear_code = 1 << init_code_size_;
  const int eof_code = clear_code + 1;

  base[0] = static_cast<std::uint8_t>(init_code_size_);
  // The codes go behind a gap of one byte per sub-block, then move forward into 254-byte blocks.
  const std::size_t codes = count_ + count_ / 1024 + 4;
  const std::size_t gap = (codes * kMaxBits + 7) / 8 / 254 + 2;
  std::uint8_t* const packed = base + 1 + gap;
  BitPacker packer(packed);

  int n_bits = init_bits;
  int maxcode = max_code(n_bits);
  int free_ent = clear_code + 2;
  bool clear_flag = false;
  // Sends a code, then widens the codes when the next free code no longer fits (or narrows them
  // back after a clear), exactly when a decoder does.
  auto output = [&](int code) {
    packer.put(code, n_bits);
    if (free_ent > maxcode || clear_flag) {
      if (clear_flag) {
        n_bits = init_bits;
        maxcode = max_code(n_bits);
        clear_flag = false;
      } else {
        ++n_bits;
        maxcode = n_bits == kMaxBits ? kMaxMaxCode : max_code(n_bits);
      }
    }
  };

  // A pixel that does not extend the current string: send the string's code, give the extended
  // string the next code (or clear the table when all codes are taken).
  auto miss = [&](int code) {
    output(code);
    if (free_ent < kMaxMaxCode) return free_ent++;
    clear_tables();
    free_ent = clear_code + 2;
    clear_flag = true;
    output(clear_code);
    return -1;
  };

  const std::uint8_t* p = pixels_;
  const std::uint8_t* const end = pixels_ + count_;
  int ent;
  clear_tables();
  output(clear_code);

  if (mode_ == Mode::Runs) {
    // A string with at most one extension keeps it in last_child_ only; the packed table holds
    // the extensions of strings that have several. kOne counts one extension there.
    constexpr std::uint32_t kOne = 1u << 24;
    constexpr std::uint32_t kMask = (1u << kPackedBits) - 1;
    // The slot of `key` in the packed table, or the empty slot where it would go.
    auto slot_for = [&](std::uint32_t key) {
      std::uint32_t h = (key * 0x9E3779B1u) >> (32 - kPackedBits);
      std::uint32_t slot;
      while ((slot = packed_[h]) != 0 && (slot >> 12) != key) h = (h + 1) & kMask;
      return h;
    };
    for (;;) {
      // A string starts at p. Its first pixels are a run of one index c: the strings c, cc, ccc,
      // ... that exist take it as far as they go (mostly all of it), each longer one that does
      // not gets the next code, and the run goes on from its first pixel again.
      const int c = *p;
      std::size_t r = run_length(p, end, c);
      std::vector<std::uint16_t>& known = runs_[c];  // known[j]: the string of j + 1 pixels of c
      if (r <= known.size()) {
        ent = known[r - 1];
        p += r;
      } else {
        std::size_t k = 0;  // the string is k pixels of c
        for (;;) {
          const std::size_t avail = known.size() - k;
          if (avail >= r) {
            k += r;
            p += r;
            break;
          }
          k += avail;
          p += avail;
          r -= avail;
          const int added = miss(known[k - 1]);
          if (added >= 0) known.push_back(static_cast<std::uint16_t>(added));
          k = 1;
          ++p;
          if (--r == 0) break;
        }
        ent = known[k - 1];
      }
      // Then pixel by pixel, until a string is not in the table (the next pixel is not c, so
      // these strings are never runs of one index).
      int prev = -1;  // the string one pixel back, when the last step was one pixel
      std::uint32_t prev_pixel = 0;
      for (;;) {
        // The two pixels that followed this string the last time it was extended twice.
        if (end - p >= 2) {
          const std::uint32_t pair = pair_[ent];
          const std::uint32_t two = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8;
          if ((pair >> 12) == two && pair != 0) {
            ent = static_cast<int>(pair & 0xFFFu);
            p += 2;
            prev = -1;
            continue;
          }
        }
        if (p == end) goto done;
        const int next = *p;
        // The extension this string had last time is the likeliest one again.
        const std::uint32_t child = last_child_[ent];
        const std::uint32_t extension = (static_cast<std::uint32_t>(next) + 1) << 12;
        if ((child & 0x1FF000u) == extension) {
          if (prev >= 0) pair_[prev] = (prev_pixel | static_cast<std::uint32_t>(next) << 8) << 12 | (child & 0xFFFu);
          prev = ent;
          prev_pixel = static_cast<std::uint32_t>(next);
          ent = static_cast<int>(child & 0xFFFu);
          ++p;
          continue;
        }
        const std::uint32_t key = (static_cast<std::uint32_t>(next) << kMaxBits) + static_cast<std::uint32_t>(ent);
        if (child < 2 * kOne) {
          // Not in the table: the string has no extension, or one other (which missed above).
          if (const int added = miss(ent); added >= 0) {
            if (child >= kOne) {  // the second extension: both go to the packed table
              const std::uint32_t old_key = (((child >> 12) & 0x1FFu) - 1) << kMaxBits | static_cast<std::uint32_t>(ent);
              packed_[slot_for(old_key)] = (old_key << 12) | (child & 0xFFFu);
              packed_[slot_for(key)] = (key << 12) | static_cast<std::uint32_t>(added);
            }
            last_child_[ent] = (child & ~0xFFFFFFu) + kOne + (extension | static_cast<std::uint32_t>(added));
          }
          break;
        }
        const std::uint32_t h = slot_for(key);
        const std::uint32_t slot = packed_[h];
        if (slot != 0) {
          if (prev >= 0) pair_[prev] = (prev_pixel | static_cast<std::uint32_t>(next) << 8) << 12 | (slot & 0xFFFu);
          prev = ent;
          prev_pixel = static_cast<std::uint32_t>(next);
          last_child_[ent] = 2 * kOne | extension | (slot & 0xFFFu);
          ent = static_cast<int>(slot & 0xFFFu);
          ++p;
          continue;
        }
        if (const int added = miss(ent); added >= 0) {
          packed_[h] = (key << 12) | static_cast<std::uint32_t>(added);
          last_child_[ent] = 2 * kOne | extension | static_cast<std::uint32_t>(added);
        }
        break;  // the next string starts with this pixel
      }
    }
  } else {
    ent = *p++;
    while (p != end) {
      const int c = *p++;
      const std::int32_t fcode = (c << kMaxBits) + ent;
      int i = (c << kHashShift) ^ ent;
      std::int32_t slot = htab_[i];
      if (slot == fcode) {
        ent = codetab_[i];
        continue;
      }
      if (slot >= 0) {  // occupied by another string: probe backwards
        const int disp = i == 0 ? 1 : kHashSize - i;
        do {
          if ((i -= disp) < 0) i += kHashSize;
          slot = htab_[i];
        } while (slot != fcode && slot >= 0);
        if (slot == fcode) {
          ent = codetab_[i];
          continue;
        }
      }
      if (const int added = miss(ent); added >= 0) {
        codetab_[i] = static_cast<std::uint16_t>(added);
        htab_[i] = fcode;
      }
      ent = c;
    }
  }
done:
  output(ent);
  output(eof_code);
  const std::size_t length = static_cast<std::size_t>(packer.finish() - packed);
  // Block k goes to 1 + 255k, ahead of where its bytes are (packed + 254k, with gap > k), so
  // moving them in order never overwrites bytes still to move.
  std::uint8_t* written = base + 1;
  for (std::size_t from = 0; from < length; from += 254) {
    const std::size_t n = std::min<std::size_t>(254, length - from);
    *written = static_cast<std::uint8_t>(n);
    std::memmove(written + 1, packed + from, n);
    written += 1 + n;
  }
  *written++ = 0;  // block terminator
  return static_cast<std::size_t>(written - base);
}

}  // namespace gr
