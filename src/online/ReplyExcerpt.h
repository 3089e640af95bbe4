#pragma once
// A web reply as it goes into a log line: whole when short, else its first `shown` bytes and its
// size, so a huge reply cannot flood the log.
#include <cstddef>
#include <string>

namespace gr {

inline std::string reply_excerpt(const std::string& reply, std::size_t shown) {
  if (reply.size() <= shown) return reply;
  return reply.substr(0, shown) + "... (" + std::to_string(reply.size()) + " bytes)";
}

}  // namespace gr
