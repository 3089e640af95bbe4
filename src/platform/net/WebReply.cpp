/*
 * Turns the outcome of a web request into short text for logs and error messages. The functions
 * keep no state: two map a value through a switch, and the report builds on the failure name,
 * adding detail in a single case.
 */
#include "platform/net/WebReply.h"

namespace gr {

const char* web_failure_name(WebFailure failure) {
  switch (failure) {
    case WebFailure::None: return "none";
    case WebFailure::BadRequest: return "bad request";
    case WebFailure::Resolve: return "name lookup";
    case WebFailure::Connect: return "no connection";
    case WebFailure::Timeout: return "time-out";
    case WebFailure::Tls: return "TLS";
    case WebFailure::Redirect: return "redirect refused";
    case WebFailure::TooLarge: return "reply too large";
    case WebFailure::Incomplete: return "incomplete reply";
    case WebFailure::BadReply: return "not an HTTP reply";
    case WebFailure::Cancelled: return "cancelled";
    case WebFailure::Other: return "transfer error";
    case WebFailure::Unavailable: return "web requests unavailable";
  }
  // Reached only by a value outside the enumerators, as each case returns; with no default label,
  // compilers can warn when a new enumerator lacks a name.
  return "transfer error";
}

// A Timeout gives just "time-out" even when failure_text is set, since that text may name the
// host. Unavailable with the text "x" gives "web requests unavailable: x", and without text no
// colon is added.
std::string web_failure_report(const WebReply& reply) {
  std::string report = web_failure_name(reply.failure);
  if (reply.failure == WebFailure::Unavailable && !reply.failure_text.empty()) report += ": " + reply.failure_text;
  return report;
}

std::string standard_reason_phrase(long status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    // A status such as 418 yields an empty string, so callers must cope with having no phrase.
    default: return {};
  }
}

}  // namespace gr
