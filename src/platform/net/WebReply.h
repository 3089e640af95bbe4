#pragma once
// How one web request ended: a transport failure, or an HTTP reply (of any status).
#include <string>
#include <utility>
#include <vector>

namespace gr {

// Why a request got no complete reply. `None` means a reply arrived (look at its status).
enum class WebFailure {
  None,
  BadRequest,    // refused before sending: an address that is not http/https/file, a bad header
  Resolve,       // the host name could not be looked up
  Connect,       // no connection (refused, unreachable, network off)
  Timeout,       // connect time-out, or too slow for too long
  Tls,           // the peer's certificate or the TLS handshake was refused
  Redirect,      // a redirect was refused (https to http, too many, another protocol)
  TooLarge,      // the reply is larger than the request's limit
  Incomplete,    // the connection ended before the whole reply arrived
  BadReply,      // what came back is not an HTTP reply (garbage, HTTP/0.9, status 0, only a 1xx)
  Cancelled,     // the request was cancelled (its owner went)
  Other,         // any other transfer error
  Unavailable,   // nothing can be sent: libcurl cannot be loaded or started (failure_text says why)
};

// A short name for log lines ("time-out", "TLS", ...).
const char* web_failure_name(WebFailure failure);

struct WebReply {
  WebFailure failure = WebFailure::None;
  std::string failure_text;     // for a transport failure: what went wrong, for a person
  long status = 0;              // HTTP status; 0 for file addresses and transport failures
  std::string reason;           // the status line's reason phrase (or the standard one)
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case, in order
};

// What a log line says of a transport failure: its short name, which never names the host; for
// `Unavailable` also the text, which names no host but the library and the package to install.
std::string web_failure_report(const WebReply& reply);

// The standard reason phrase of an HTTP status ("Not Found" for 404); empty when unknown.
std::string standard_reason_phrase(long status);

}  // namespace gr
