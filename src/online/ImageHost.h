#pragma once
// The image host the upload components talk to, from the settings:
//   "imgur_api_host"   the API's base address (default "https://api.imgur.com")
//   "imgur_client_id"  the API client id (no default: uploads fail with a message saying to set it)
// The client id is a credential: it goes into the "Authorization" header of each request and
// nowhere else (never the log, never an error text).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Result.h"

namespace gr {

class AppConfig;

struct ImageHost {
  std::string upload_url;     // the base address + "/3/upload.xml"
  std::string authorization;  // "Client-ID " + the client id

  static constexpr const char* kHostKey = "imgur_api_host";
  static constexpr const char* kClientIdKey = "imgur_client_id";
  static constexpr const char* kDefaultHost = "https://api.imgur.com";
  // Far above any file the host takes; it only keeps a wrong path from filling the memory.
  static constexpr std::uint64_t kMaxUploadBytes = 256u << 20;

  static Result<ImageHost> from(const AppConfig& config);
};

// Base64 of `bytes` (RFC 4648 standard alphabet with padding, no line breaks).
std::string base64_encode(std::string_view bytes);

// The links of an image-host XML reply: every element named "link" whose parent is an element
// (the root included), written out as markup with "<link>" and "</link>" taken out, in document
// order. A reply that is not XML gives an error naming what the parser found.
Result<std::vector<std::string>> links_in_reply(std::string_view reply);

}  // namespace gr
