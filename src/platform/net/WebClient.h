#pragma once
// The engine's web requests: GET, form POST and PUT over http, https and file addresses.
//
// One transfer thread (a TaskWorker without an owner, whose one task is the transfer loop; started
// on the first request, which also loads libcurl: CurlLibrary.h) drives every transfer through one
// curl multi handle; results go back through `post` (the
// engine's main-thread queue), so requests are read on the main thread only. See WebRequest.h for
// how a routine waits for one. Without libcurl every request fails (WebFailure::Unavailable) naming it.
//
// Rules every request follows, whatever the caller asks:
// - TLS certificates and host names are always verified (`ca_file` may name the trusted
//   certificates instead of the system's; verification stays on).
// - A connection must be made within `connect_timeout_seconds`, a transfer that moves less than
//   one byte a second for `low_speed_seconds` ends as a time-out, and so does one that has not
//   ended `deadline_seconds` after it started (a reply dripping a byte a second never trips the
//   low-speed rule).
// - A reply larger than the limit (the request's, else `max_reply_bytes`) ends as TooLarge and
//   nothing of it is kept.
// - Redirects are followed (at most 5) but never from https to http; file addresses serve GET only
//   and never redirect. A file address is read by the transfer thread itself, never by libcurl,
//   and only when it names a regular file of this machine within the reply limit: a pipe,
//   /dev/stdin, a device or a folder is refused before anything is read.
// - What is not an HTTP reply (garbage, HTTP/0.9, status 0, nothing but a 1xx) is a transport
//   failure (BadReply), not a reply.
// - The expect-continue handshake is off: a body goes out without waiting for a 100 reply.
// - Nothing of a request (its address past the host, its headers, its body) reaches the log or an
//   error text; errors name the scheme, host and port only.
#include <atomic>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/net/HttpRequest.h"
#include "platform/net/WebRequest.h"

namespace gr {

class Engine;
class TaskWorker;

// The longest a request may take from start to end, whatever its pace: time enough for the largest
// upload (256 MB) at about 1 MB/s.
inline constexpr double kWebRequestDeadlineSeconds = 300;

struct WebClientOptions {
  double connect_timeout_seconds = 15;
  double low_speed_seconds = 30;
  double deadline_seconds = kWebRequestDeadlineSeconds;  // 0: none
  std::size_t max_reply_bytes = 64u << 20;
  std::filesystem::path ca_file;
  std::string user_agent = "Glyphreel/0.1";
  // Writes each transfer's own trace (curl's connection notes and the header lines, never a body)
  // to the log at info level; credential headers (Authorization, Cookie...) show "[hidden]" and
  // request lines hide their target. The setting "net_trace" = "1" turns it on for a run.
  bool trace = false;
};

class WebClient {
 public:
  // Takes a task and runs it later on the main thread; called from the transfer thread.
  using PostToMainThread = std::function<void(std::function<void()>)>;

  explicit WebClient(PostToMainThread post, WebClientOptions options = {});
  // Stops the transfer thread; unfinished requests never finish.
  ~WebClient();
  WebClient(const WebClient&) = delete;
  WebClient& operator=(const WebClient&) = delete;

  // Installs a client on `engine` that hands results to its main-thread queue.
  static WebClient& install(Engine& engine, WebClientOptions options = {});

  // Sends at once (main thread). A request refused before sending (an address that is not
  // http/https/file, a file address with another method than GET, a header with a line break) is
  // done at once with WebFailure::BadRequest.
  WebRequest send(HttpRequest request);

  // Transfers sent and not yet finished: queued for the transfer thread or held by it (connections
  // and buffers not yet freed).
  std::size_t active_transfers() const;
  const WebClientOptions& options() const { return options_; }

 private:
  class Loop;
  WebClientOptions options_;
  std::shared_ptr<Loop> loop_;
  std::unique_ptr<TaskWorker> worker_;  // runs the transfer loop, one task for its whole life
  std::uint64_t next_id_ = 1;
};

namespace detail {
// For tests: while on, the transfer thread's wait for the network fails as libcurl's would.
void fail_network_waits_for_tests(bool fail);
// For tests: how often the transfer threads have waited for the network so far.
std::uint64_t network_waits_for_tests();
}  // namespace detail

}  // namespace gr
