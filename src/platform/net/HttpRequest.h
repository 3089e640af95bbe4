#pragma once
// What to send: the method, the address, extra headers and the body of one web request.
//
// Build one with `get`, `put` or `post` and hand it to `WebClient::send`. Addresses are http,
// https or file (file only for GET); anything else is refused when the request is sent. Header
// names and values may not hold line breaks (they would forge further headers); such a request is
// refused as well. Nothing here is ever logged: headers may carry credentials.
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace gr {

class WebForm;

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The most reply bytes accepted; unset: the client's default.
  std::optional<std::size_t> max_reply_bytes;

  static HttpRequest get(std::string url);
  // The body is sent as it is, without the expect-continue handshake.
  static HttpRequest put(std::string url, std::string body);
  // The form's encoding decides the content type (URL-encoded, or multipart with binary fields).
  static HttpRequest post(std::string url, const WebForm& form);

  HttpRequest& with_header(std::string name, std::string value);
  HttpRequest& with_max_reply_bytes(std::size_t bytes);
};

}  // namespace gr
