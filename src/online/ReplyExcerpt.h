#pragma once
// A web reply as it goes into a log line: whole when short, else its first `shown` bytes and its
// size, so a huge reply cannot flood the log; its control characters written as JSON writes them
// in a string ("\n", "\r", "\t", "\u001b"), as the scene loader quotes values in its messages, so a
// line break in a reply cannot forge further log lines.
#include <cstddef>
#include <string>
#include <string_view>

namespace gr {

inline std::string reply_excerpt(std::string_view reply, std::size_t shown) {
  static constexpr char kHex[] = "0123456789abcdef";
  const std::string_view kept = reply.substr(0, shown);
  std::string out;
  out.reserve(kept.size() + 32);
  for (const char c : kept) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else if (byte < 0x20 || byte == 0x7f) {
      out += "\\u00";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xf];
    } else {
      out += c;
    }
  }
  if (reply.size() > shown) out += "... (" + std::to_string(reply.size()) + " bytes)";
  return out;
}

}  // namespace gr
