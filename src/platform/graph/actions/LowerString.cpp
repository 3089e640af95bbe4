#include "platform/graph/actions/LowerString.h"

#include "platform/fonts/Utf8.h"

namespace gr {
namespace {

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

char32_t LowerString::lower(char32_t c) {
  if (c >= U'A' && c <= U'Z') return c + 0x20;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;  // À..Þ, but not ×
  if (c >= 0x100 && c <= 0x17F) {
    // Pairs capital-small, on even code points below U+0138 and on odd ones from U+0139 to U+0148
    // and from U+0179 to U+017E; U+0130 (İ) lowers to a plain i, U+0178 (Ÿ) to ÿ.
    if (c == 0x130) return U'i';
    if (c == 0x178) return 0xFF;
    if (c < 0x138) return c % 2 == 0 ? c + 1 : c;
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? c + 1 : c;
    if (c >= 0x14A && c <= 0x177) return c % 2 == 0 ? c + 1 : c;
    return c;
  }
  if (c == 0x386) return 0x3AC;                                // Ά
  if (c >= 0x388 && c <= 0x38A) return c + 0x25;               // Έ Ή Ί
  if (c == 0x38C) return 0x3CC;                                // Ό
  if (c == 0x38E || c == 0x38F) return c + 0x3F;               // Ύ Ώ
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;  // Α..Ϋ
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;               // Ѐ..Џ
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;               // А..Я
  return c;
}

void LowerString::reset() {
  text = std::string();
  store_result = std::string();
}

void LowerString::on_enter() {
  const std::string whole = text.get();
  std::string out;
  out.reserve(whole.size());
  for (const CodePoint& cp : decode_utf8(whole)) {
    const char32_t small = cp.value == 0xFFFD ? cp.value : lower(cp.value);
    if (small == cp.value)
      out.append(whole, cp.offset, cp.length);  // as it was, malformed bytes included
    else
      append_utf8(out, small);
  }
  store_result.set(out);
  finish();
}

}  // namespace gr
