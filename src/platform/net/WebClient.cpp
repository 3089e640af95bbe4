#include "platform/net/WebClient.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/InputFile.h"
#include "platform/engine/Log.h"
#include "platform/engine/TaskWorker.h"
#include "platform/net/CurlHandles.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/WebTransfer.h"

namespace gr {
namespace {

using detail::CurlEasy;
using detail::CurlList;
using detail::CurlMulti;
using detail::CurlUrl;
using detail::WebTransfer;

constexpr int kMaxRedirects = 5;
// After libcurl failed to drive or wait for the transfers, the thread waits this long (or until
// a new request, a cancel or the stop) before it tries again, so a failure that lasts never makes
// it spin.
constexpr auto kPauseAfterLibcurlFailure = std::chrono::milliseconds(500);

std::atomic<bool> g_fail_network_waits{false};
std::atomic<std::uint64_t> g_network_waits{0};

std::string lower(std::string text) {
  // tolower takes an unsigned char value or EOF, so bytes above 127 are cast first and not passed
  // as negative numbers.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A header line of the trace (without its line break) with the value of a credential header hidden.
std::string traced_header(const std::string& line) {
  const auto colon = line.find(':');
  if (colon == std::string::npos) {
    // A request line ("PUT /path?query HTTP/1.1"): the target may carry secrets; keep the method
    // and the protocol only.
    const auto first = line.find(' ');
    const auto last = line.rfind(' ');
    // In "GET /a?b HTTP/1.1" the spaces are at 3 and 8 and "HTTP/" follows the last one, so the
    // log gets "GET [target hidden] HTTP/1.1". A status line such as "HTTP/1.1 200 OK" fails the
    // test and is kept.
    if (first != std::string::npos && last > first && line.compare(last + 1, 5, "HTTP/") == 0)
      return line.substr(0, first) + " [target hidden]" + line.substr(last);
    return line;
  }
  // Header names are case-insensitive, so the comparison uses lower case while the log keeps the
  // name as it was written.
  const std::string name = lower(line.substr(0, colon));
  if (name == "authorization" || name == "proxy-authorization" || name == "cookie" || name == "set-cookie")
    return line.substr(0, colon) + ": [hidden]";
  return line;
}

// The transfer's own trace (curl's notes and the headers, never a body) to the log, line by line.
int trace_transfer(CURL*, curl_infotype type, char* data, std::size_t size, void*) {
  const char* direction = type == CURLINFO_HEADER_OUT ? "> " : type == CURLINFO_HEADER_IN ? "< " : "* ";
  if (type != CURLINFO_TEXT && type != CURLINFO_HEADER_OUT && type != CURLINFO_HEADER_IN) return 0;
  // curl's data is not null-terminated, and one call may hold several lines.
  const std::string text(data, size);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    if (type != CURLINFO_TEXT) line = traced_header(line);
    if (!line.empty()) Log::info(std::string("web: ") + direction + line);
  }
  return 0;
}


// "https", "http", "file" or whatever the address starts with before "://" (lower case).
std::string scheme_of(const std::string& url) {
  const auto colon = url.find("://");
  return colon == std::string::npos ? std::string() : lower(url.substr(0, colon));
}

// scheme://host[:port] of an address, for error texts: the path and query may carry what the
// caller would not want in a log.
std::string origin_of(const std::string& url) {
  CurlUrl parsed(curl_url());
  // An address curl cannot parse is described only by what stands before its "://".
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return scheme_of(url) + " address";
  std::string out;
  char* part = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &part, 0) == CURLUE_OK) out = part;
  curl_free(part);
  out += "://";
  // Cleared after each free, so that a get which leaves the pointer untouched cannot lead to the
  // same text being freed twice.
  part = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_HOST, &part, 0) == CURLUE_OK) out += part;
  curl_free(part);
  part = nullptr;
  // With flag 0 a port comes back only when the address spells one out; the scheme's default is
  // not added.
  if (curl_url_get(parsed.get(), CURLUPART_PORT, &part, 0) == CURLUE_OK) out += std::string(":") + part;
  curl_free(part);
  return out;
}

bool has_line_break(const std::string& text) { return text.find_first_of("\r\n") != std::string::npos; }

// Why a request cannot be sent at all; empty when it can.
std::string refusal_of(const HttpRequest& request) {
  const std::string scheme = scheme_of(request.url);
  if (scheme != "http" && scheme != "https" && scheme != "file") {
    if (scheme.empty()) return "refused the address: it has no scheme; only http, https and file addresses are allowed";
    return "refused an address of the scheme '" + scheme + "': only http, https and file addresses are allowed";
  }
  // Compared as written, so "get" in lower case is refused.
  if (request.method != "GET" && request.method != "POST" && request.method != "PUT")
    return "refused the method '" + request.method + "': only GET, POST and PUT are sent";
  if (scheme == "file" && request.method != "GET")
    return "refused a " + request.method + " to a file address: file addresses are only read";
  // A colon inside a name would shift the split between name and value, since `configure` joins
  // the two with one.
  for (const auto& [name, value] : request.headers)
    if (has_line_break(name) || has_line_break(value) || name.empty() || name.find(':') != std::string::npos)
      return "refused a header: a header name must be non-empty without ':' and neither name nor value may hold a line break";
  return {};
}

// The local file a file address names ("file:///a%20b" -> "/a b"), or why it names none: only
// this machine's files (no host, or "localhost").
Result<std::string> file_address_path(const std::string& url) {
  using R = Result<std::string>;
  CurlUrl parsed(curl_url());
  if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK)
    return R::failure("refused the file address: it does not name a file of this machine");
  char* part = nullptr;
  std::string host;
  if (curl_url_get(parsed.get(), CURLUPART_HOST, &part, 0) == CURLUE_OK && part) host = part;
  curl_free(part);
  if (!host.empty() && lower(host) != "localhost")
    return R::failure("refused the file address: it names another machine, and only files of this machine are read");
  part = nullptr;
  std::string path;
  const CURLUcode got = curl_url_get(parsed.get(), CURLUPART_PATH, &part, CURLU_URLDECODE);
  if (got == CURLUE_OK && part) path = part;
  curl_free(part);
  if (got != CURLUE_OK || path.empty() || path.find('\0') != std::string::npos)
    return R::failure("refused the file address: its path cannot be read as a file name");
  return path;
}

// The reply of a file address: the file's bytes, read by this thread rather than by libcurl, so
// that only a regular file is ever opened for reading (a pipe or /dev/stdin would block the thread,
// a folder would give an empty reply, /dev/zero would be read up to the limit). Error texts say
// what is wrong without naming the file.
WebReply read_file_address(const std::string& url, std::size_t limit) {
  WebReply reply;
  auto fail = [&](WebFailure failure, std::string text) {
    reply.failure = failure;
    reply.failure_text = std::move(text);
    return reply;
  };
  Result<std::string> path = file_address_path(url);
  if (!path) return fail(WebFailure::BadRequest, path.error());
  constexpr std::string_view kWhat = "file of the file address";
  auto unnamed = [&](const std::string& message) {
    // The messages of the file reader begin with the file's name.
    const std::string prefix = path.value() + ": ";
    return message.rfind(prefix, 0) == 0 ? message.substr(prefix.size()) : message;
  };
  if (Result<std::uint64_t> size = regular_file_size(path.value(), kWhat); !size)
    return fail(WebFailure::Other, "cannot read the file address: " + unnamed(size.error()));
  else if (size.value() > limit)
    return fail(WebFailure::TooLarge, "the file of the file address is larger than the limit of " +
                                          std::to_string(limit) + " bytes");
  Result<std::string> bytes = read_input_file(path.value(), kWhat, limit);
  if (!bytes) {
    if (bytes.error().find("over the limit") != std::string::npos)
      return fail(WebFailure::TooLarge, "the file of the file address is larger than the limit of " +
                                            std::to_string(limit) + " bytes");
    return fail(WebFailure::Other, "cannot read the file address: " + unnamed(bytes.error()));
  }
  reply.body = std::move(bytes).value();
  return reply;
}

}  // namespace

namespace detail {
void fail_network_waits_for_tests(bool fail) { g_fail_network_waits = fail; }
std::uint64_t network_waits_for_tests() { return g_network_waits.load(); }
}  // namespace detail

// The transfer thread's side: the multi handle, the transfers it drives, and the hand-over
// queues (new transfers in, cancelled ids in) guarded by one mutex.
class WebClient::Loop final : public detail::WebTransferQueue {
 public:
  Loop(PostToMainThread post, WebClientOptions options) : post_(std::move(post)), options_(std::move(options)) {}

  // Loads libcurl and makes the multi handle; before the transfer thread starts (main thread).
  Result<void> open() {
    if (auto loaded = curl::load(); !loaded) return loaded;
    multi_.reset(curl_multi_init());
    if (!multi_) return Result<void>::failure("libcurl could not make a multi handle (out of memory?)");
    return Result<void>::success();
  }

  void add(std::shared_ptr<WebTransfer> shared, HttpRequest request) {
    {
      std::lock_guard lock(mutex_);
      incoming_.push_back({std::move(shared), std::move(request)});
    }
    wake();
  }

  void cancel(std::uint64_t id) override {
    {
      std::lock_guard lock(mutex_);
      if (stopping_) return;
      cancelled_.push_back(id);
    }
    wake();
  }

  void post(std::function<void()> task) override { post_(std::move(task)); }

  void stop() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake();
  }

  // Requests sent and not yet handed back: those still queued for the transfer thread count too,
  // so a caller that waits while transfers are active never misses one just sent.
  std::size_t active() const {
    std::lock_guard lock(mutex_);
    // A request counts in one of the two terms at a time: `take_queues` moves it from the queue to
    // the counter under this same lock.
    return incoming_.size() + active_count_.load();
  }

  void run();

 private:
  struct Incoming {
    std::shared_ptr<WebTransfer> shared;
    HttpRequest request;
  };

  // One transfer on the transfer thread: the easy handle and everything its callbacks touch.
  struct Active {
    // curl is given the address of this object and of its fields, so it must stay in one place;
    // moving the unique_ptr that owns it does not move it.
    std::shared_ptr<WebTransfer> shared;
    HttpRequest request;
    CurlEasy easy;
    CurlList header_list;
    std::string origin;
    std::size_t limit = 0;
    bool over_limit = false;
    // Bytes of the request body already given to curl; `on_seek` can set it back.
    std::size_t upload_offset = 0;
    WebReply reply;
    char error_buffer[CURL_ERROR_SIZE] = {};
  };

  static size_t on_body(char* data, size_t size, size_t count, void* user);
  static size_t on_header(char* data, size_t size, size_t count, void* user);
  static size_t on_upload(char* buffer, size_t size, size_t count, void* user);
  static int on_seek(void* user, curl_off_t offset, int origin);
  static int on_progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow);

  std::string configure(Active& transfer);
  void start(Incoming in);
  void finish(std::unique_ptr<Active> transfer, CURLcode code);
  // libcurl could not drive or wait for the transfers: every active one fails with `what`, the
  // error is logged once for a run of such failures, and the thread pauses before going on.
  void fail_all(const std::string& what);
  // Wakes the thread from its wait in libcurl or from its pause after a libcurl failure.
  void wake();
  bool pause_after_failure();
  void hand_over(const std::shared_ptr<WebTransfer>& shared, WebReply reply);
  void take_queues(std::vector<Incoming>& incoming, std::vector<std::uint64_t>& cancelled, bool& stopping);

  PostToMainThread post_;
  WebClientOptions options_;
  CurlMulti multi_;
  mutable std::mutex mutex_;
  std::vector<Incoming> incoming_;
  std::vector<std::uint64_t> cancelled_;
  bool stopping_ = false;
  bool woken_ = false;               // guarded by mutex_: a wake since the pause began
  std::condition_variable wake_signal_;
  bool failing_ = false;             // transfer thread: in a run of libcurl failures
  // Used by the transfer thread without the lock; `active_count_` makes its size readable
  // elsewhere.
  std::unordered_map<std::uint64_t, std::unique_ptr<Active>> active_;
  std::atomic<std::size_t> active_count_{0};
};

size_t WebClient::Loop::on_body(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Active*>(user);
  const size_t n = size * count;
  // The whole chunk is refused, not cut: with a limit of 100 and 90 bytes stored, 20 more are
  // turned away, while 10 more still fit. This also catches replies that did not state their
  // length beforehand.
  if (t.reply.body.size() + n > t.limit) {
    // Returning less than was given ends the transfer with a write error.
    t.over_limit = true;
    return 0;
  }
  t.reply.body.append(data, n);
  return n;
}

size_t WebClient::Loop::on_header(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Active*>(user);
  const size_t n = size * count;
  std::string line(data, n);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
  if (line.rfind("HTTP/", 0) == 0) {
    // A new status line: an interim or redirect reply came before; only the last one counts.
    t.reply.headers.clear();
    t.reply.reason.clear();
    const auto first = line.find(' ');
    // In "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, so the reason is "Not Found". HTTP/2
    // sends no reason, and `finish` then fills in a standard one.
    const auto second = first == std::string::npos ? std::string::npos : line.find(' ', first + 1);
    if (second != std::string::npos) t.reply.reason = line.substr(second + 1);
  } else if (const auto colon = line.find(':'); colon != std::string::npos && colon > 0) {
    std::string value = line.substr(colon + 1);
    // Blanks after the colon do not belong to the value; a value of blanks alone becomes empty.
    const auto start = value.find_first_not_of(" \t");
    value = start == std::string::npos ? std::string() : value.substr(start);
    t.reply.headers.emplace_back(lower(line.substr(0, colon)), std::move(value));
  }
  return n;
}

size_t WebClient::Loop::on_upload(char* buffer, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Active*>(user);
  // With a body of 10 bytes, 8 of them sent and room for 16, this gives 2. The next call gives 0,
  // which tells curl that the upload is complete.
  const size_t n = std::min(size * count, t.request.body.size() - t.upload_offset);
  std::memcpy(buffer, t.request.body.data() + t.upload_offset, n);
  t.upload_offset += n;
  return n;
}

int WebClient::Loop::on_seek(void* user, curl_off_t offset, int origin) {
  // A redirect sends the body again from the start.
  auto& t = *static_cast<Active*>(user);
  // Only absolute positions within the body are accepted; one equal to its size is valid and
  // leaves nothing to send.
  if (origin != SEEK_SET || offset < 0 || static_cast<size_t>(offset) > t.request.body.size()) return CURL_SEEKFUNC_CANTSEEK;
  t.upload_offset = static_cast<size_t>(offset);
  return CURL_SEEKFUNC_OK;
}

int WebClient::Loop::on_progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow) {
  auto& t = *static_cast<Active*>(user);
  // The total is 0 while curl does not know it, and the old value then stays. 50 of 200 bytes
  // gives 0.25.
  if (dltotal > 0) t.shared->download = std::min(1.0f, static_cast<float>(dlnow) / static_cast<float>(dltotal));
  if (ultotal > 0) t.shared->upload = std::min(1.0f, static_cast<float>(ulnow) / static_cast<float>(ultotal));
  // Any other value would make curl abort the transfer.
  return 0;
}

std::string WebClient::Loop::configure(Active& t) {
  CURL* e = t.easy.get();
  const std::string scheme = scheme_of(t.request.url);
  bool ok = true;
  auto set = [&](CURLcode code) { ok = ok && code == CURLE_OK; };

  set(curl_easy_setopt(e, CURLOPT_URL, t.request.url.c_str()));
  set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, scheme.c_str()));
  set(curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error_buffer));
  set(curl_easy_setopt(e, CURLOPT_PRIVATE, &t));
  set(curl_easy_setopt(e, CURLOPT_USERAGENT, options_.user_agent.c_str()));
  if (options_.trace) {
    set(curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, &trace_transfer));
    set(curl_easy_setopt(e, CURLOPT_VERBOSE, 1L));
  }

  // Redirects: never down from https. (File addresses never come here: see read_file_address.)
  set(curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L));
  set(curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects)));
  set(curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, scheme == "https" ? "https" : "http,https"));
  if (scheme == "http") set(curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https"));

  set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L));
  if (!options_.ca_file.empty()) set(curl_easy_setopt(e, CURLOPT_CAINFO, options_.ca_file.c_str()));

  set(curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options_.connect_timeout_seconds * 1000)));
  set(curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L));
  set(curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(options_.low_speed_seconds))));
  if (options_.deadline_seconds > 0)
    set(curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(options_.deadline_seconds * 1000))));
  set(curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(std::min<std::size_t>(t.limit, LLONG_MAX))));

  set(curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Loop::on_body));
  set(curl_easy_setopt(e, CURLOPT_WRITEDATA, &t));
  set(curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Loop::on_header));
  set(curl_easy_setopt(e, CURLOPT_HEADERDATA, &t));
  set(curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L));
  set(curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Loop::on_progress));
  set(curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t));

  curl_slist* headers = nullptr;
  auto append = [&](const std::string& line) {
    curl_slist* grown = curl_slist_append(headers, line.c_str());
    if (!grown) ok = false;
    else headers = grown;
  };
  for (const auto& [name, value] : t.request.headers) append(name + ": " + value);
  if (t.request.method != "GET") append("Expect:");  // no expect-continue handshake
  t.header_list.reset(headers);
  if (headers) set(curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers));

  const auto body_size = static_cast<curl_off_t>(t.request.body.size());
  if (t.request.method == "POST") {
    set(curl_easy_setopt(e, CURLOPT_POST, 1L));
    set(curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.request.body.data()));
    set(curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, body_size));
  } else if (t.request.method == "PUT") {
    set(curl_easy_setopt(e, CURLOPT_UPLOAD, 1L));
    set(curl_easy_setopt(e, CURLOPT_READFUNCTION, &Loop::on_upload));
    set(curl_easy_setopt(e, CURLOPT_READDATA, &t));
    set(curl_easy_setopt(e, CURLOPT_SEEKFUNCTION, &Loop::on_seek));
    set(curl_easy_setopt(e, CURLOPT_SEEKDATA, &t));
    set(curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, body_size));
  } else {
    set(curl_easy_setopt(e, CURLOPT_HTTPGET, 1L));
  }
  return ok ? std::string() : "libcurl refused the request's settings (is libcurl older than 7.85?)";
}

void WebClient::Loop::hand_over(const std::shared_ptr<WebTransfer>& shared, WebReply reply) {
  auto result = std::make_shared<WebReply>(std::move(reply));
  post_([shared, result] {
    // A request cancelled meanwhile is already done; its result is dropped here.
    if (shared->done) return;
    shared->finish(std::move(*result));
  });
}

void WebClient::Loop::finish(std::unique_ptr<Active> t, CURLcode code) {
  WebReply reply = std::move(t->reply);
  const std::string detail = t->error_buffer[0] ? std::string(t->error_buffer) : curl_easy_strerror(code);
  const std::string& where = t->origin;
  auto fail = [&](WebFailure failure, std::string text) {
    reply.failure = failure;
    reply.failure_text = std::move(text);
    reply.body.clear();
    reply.headers.clear();
    reply.reason.clear();
  };
  long status = 0;
  if (curl_easy_getinfo(t->easy.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK) status = 0;
  // A transfer that libcurl ends well without a final status (no status line, or only 1xx ones)
  // got no HTTP reply.
  if (code == CURLE_OK && status < 200) code = CURLE_WEIRD_SERVER_REPLY;
  switch (code) {
    case CURLE_OK:
      reply.status = status;
      if (reply.reason.empty()) reply.reason = standard_reason_phrase(status);
      t->shared->upload = 1.0f;
      t->shared->download = 1.0f;
      break;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      fail(WebFailure::Resolve, "the host of " + where + " could not be looked up: " + detail);
      break;
    case CURLE_COULDNT_CONNECT:
      fail(WebFailure::Connect, "no connection to " + where + ": " + detail);
      break;
    case CURLE_OPERATION_TIMEDOUT:
      fail(WebFailure::Timeout, "time-out on " + where + ": " + detail);
      break;
    case CURLE_WEIRD_SERVER_REPLY:
      fail(WebFailure::BadReply, "the reply from " + where + " is not an HTTP reply: " + detail);
      break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
      fail(WebFailure::Tls, "TLS refused for " + where + ": " + detail);
      break;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_TOO_MANY_REDIRECTS: {
      // The first address's scheme was checked before sending, so with a redirect reply (3xx and
      // a location) this is where the redirect led; without one, what came back is not HTTP
      // (garbage, HTTP/0.9, a status outside 100..999 make libcurl say "unsupported protocol").
      std::string to;
      bool redirected = false;
      for (const auto& [name, value] : reply.headers)
        if (name == "location") {
          to = scheme_of(value);
          redirected = true;
        }
      redirected = redirected && status >= 300 && status < 400;
      const std::string from = scheme_of(t->request.url);
      if (code == CURLE_UNSUPPORTED_PROTOCOL && !redirected)
        fail(WebFailure::BadReply, "the reply from " + where + " is not an HTTP reply: " + detail);
      else if (code == CURLE_TOO_MANY_REDIRECTS)
        fail(WebFailure::Redirect, "too many redirects from " + where + " (at most " + std::to_string(kMaxRedirects) + ")");
      else if (from == "https" && to == "http")
        fail(WebFailure::Redirect, "refused a redirect from https to http (" + where + ")");
      else
        fail(WebFailure::Redirect, "refused a redirect from " + where + " to a " + (to.empty() ? "refused" : to) +
                                       " address: " + detail);
      break;
    }
    case CURLE_FILESIZE_EXCEEDED:
    case CURLE_WRITE_ERROR:
      if (code == CURLE_FILESIZE_EXCEEDED || t->over_limit)
        fail(WebFailure::TooLarge, "the reply from " + where + " is larger than the limit of " +
                                       std::to_string(t->limit) + " bytes");
      else
        fail(WebFailure::Other, "transfer error on " + where + ": " + detail);
      break;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
      fail(WebFailure::Incomplete, "the connection to " + where + " ended before the whole reply arrived: " + detail);
      break;
    default:
      fail(WebFailure::Other, "transfer error on " + where + ": " + detail);
      break;
  }
  hand_over(t->shared, std::move(reply));
}

void WebClient::Loop::take_queues(std::vector<Incoming>& incoming, std::vector<std::uint64_t>& cancelled, bool& stopping) {
  std::lock_guard lock(mutex_);
  // Swapping keeps the time under the lock short and gives the queues the caller's emptied
  // vectors, whose memory is used again.
  incoming.swap(incoming_);
  cancelled.swap(cancelled_);
  stopping = stopping_;
  // With 2 transfers running and 3 new ones this gives 5. Setting it under the lock that empties
  // the queue keeps `active` from seeing a moment when the new ones are in neither place.
  active_count_ = active_.size() + incoming.size();  // taken over in the same step
}

void WebClient::Loop::start(Incoming in) {
  auto t = std::make_unique<Active>();
  t->shared = std::move(in.shared);
  t->request = std::move(in.request);
  t->origin = origin_of(t->request.url);
  t->limit = t->request.max_reply_bytes.value_or(options_.max_reply_bytes);
  if (scheme_of(t->request.url) == "file") {
    WebReply reply = read_file_address(t->request.url, t->limit);
    if (reply.failure == WebFailure::None) {
      // The whole file arrived at once, as a reply does once it is complete.
      t->shared->upload = 1.0f;
      t->shared->download = 1.0f;
    }
    hand_over(t->shared, std::move(reply));
    return;
  }
  t->easy.reset(curl_easy_init());
  std::string problem = t->easy ? configure(*t) : "libcurl could not make a transfer (out of memory?)";
  if (problem.empty()) {
    if (const CURLMcode added = curl_multi_add_handle(multi_.get(), t->easy.get()); added != CURLM_OK)
      problem = std::string("libcurl could not start the transfer: ") + curl_multi_strerror(added);
  }
  if (!problem.empty()) {
    WebReply reply;
    reply.failure = WebFailure::Other;
    reply.failure_text = problem;
    hand_over(t->shared, std::move(reply));
    return;
  }
  const std::uint64_t id = t->shared->id;
  active_[id] = std::move(t);
}

void WebClient::Loop::fail_all(const std::string& what) {
  if (!failing_) Log::error("web: " + what + "; the transfers in progress failed");
  failing_ = true;
  for (auto& [id, t] : active_) {
    (void)curl_multi_remove_handle(multi_.get(), t->easy.get());  // failing already: nothing more to do
    WebReply reply;
    reply.failure = WebFailure::Other;
    reply.failure_text = what;
    hand_over(t->shared, std::move(reply));
  }
  active_.clear();
  active_count_ = 0;
}

void WebClient::Loop::wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  wake_signal_.notify_all();
  // None before the first request; a failed wake-up leaves the thread in its wait until the
  // wait's own time-out (at most a second), which is late but not lost.
  if (multi_) (void)curl_multi_wakeup(multi_.get());
}

bool WebClient::Loop::pause_after_failure() {
  std::unique_lock lock(mutex_);
  woken_ = false;
  wake_signal_.wait_for(lock, kPauseAfterLibcurlFailure, [this] { return woken_ || stopping_; });
  return !stopping_;
}

void WebClient::Loop::run() {
  std::vector<Incoming> incoming;
  std::vector<std::uint64_t> cancelled;
  bool stopping = false;
  for (;;) {
    incoming.clear();
    cancelled.clear();
    take_queues(incoming, cancelled, stopping);
    if (stopping) break;

    for (Incoming& in : incoming) start(std::move(in));
    // A cancel may name a transfer that finished meanwhile: then there is nothing left to drop.
    for (std::uint64_t id : cancelled) {
      auto it = active_.find(id);
      if (it == active_.end()) continue;
      // Removing a handle the multi handle holds fails only on a broken handle; it is freed anyway.
      (void)curl_multi_remove_handle(multi_.get(), it->second->easy.get());
      active_.erase(it);
    }
    active_count_ = active_.size();

    int running = 0;
    if (const CURLMcode performed = curl_multi_perform(multi_.get(), &running); performed != CURLM_OK) {
      fail_all(std::string("libcurl could not drive the transfers: ") + curl_multi_strerror(performed));
      if (!pause_after_failure()) break;
      continue;
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_.get(), &left)) {
      if (message->msg != CURLMSG_DONE) continue;
      Active* raw = nullptr;
      if (curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw) != CURLE_OK) raw = nullptr;
      const CURLcode code = message->data.result;
      (void)curl_multi_remove_handle(multi_.get(), message->easy_handle);  // done: freed below in any case
      if (!raw) continue;
      auto it = active_.find(raw->shared->id);
      if (it == active_.end()) continue;
      std::unique_ptr<Active> t = std::move(it->second);
      active_.erase(it);
      finish(std::move(t), code);
    }
    active_count_ = active_.size();
    ++g_network_waits;
    const CURLMcode waited = g_fail_network_waits ? CURLM_INTERNAL_ERROR : curl_multi_poll(multi_.get(), nullptr, 0, 1000, nullptr);
    if (waited != CURLM_OK) {
      fail_all(std::string("libcurl could not wait for the network: ") + curl_multi_strerror(waited));
      if (!pause_after_failure()) break;
      continue;
    }
    failing_ = false;
  }
  for (auto& [id, t] : active_) (void)curl_multi_remove_handle(multi_.get(), t->easy.get());
  active_.clear();
  active_count_ = 0;
}

WebClient::WebClient(PostToMainThread post, WebClientOptions options) : options_(std::move(options)) {
  if (!post) throw std::invalid_argument("WebClient needs a way to post results to the main thread");
  // The loop gets its own copy of the options, so the transfer thread reads nothing that belongs
  // to this object.
  loop_ = std::make_shared<Loop>(std::move(post), options_);
}

WebClient::~WebClient() {
  loop_->stop();
  worker_.reset();  // waits for the loop to return
}

WebClient& WebClient::install(Engine& engine, WebClientOptions options) {
  // The lambda keeps a plain pointer, so the engine has to be there for as long as transfers can
  // post to it.
  Engine* target = &engine;
  return engine.install_service(std::make_unique<WebClient>(
      [target](std::function<void()> task) { target->post(std::move(task)); }, std::move(options)));
}

WebRequest WebClient::send(HttpRequest request) {
  auto shared = std::make_shared<WebTransfer>(next_id_++);
  if (std::string refusal = refusal_of(request); !refusal.empty()) {
    shared->done = true;
    shared->reply.failure = WebFailure::BadRequest;
    shared->reply.failure_text = std::move(refusal);
    return WebRequest(std::move(shared), nullptr);
  }
  if (!worker_) {
    // The first request loads libcurl; a machine without it fails the request, not the app.
    if (auto opened = loop_->open(); !opened) {
      shared->done = true;
      shared->reply.failure = WebFailure::Unavailable;
      shared->reply.failure_text = opened.error();
      return WebRequest(std::move(shared), nullptr);
    }
    Loop* loop = loop_.get();
    // Results go back through the requests' own hand-over (Loop::hand_over), so the worker has no
    // owner and posts nothing itself.
    worker_ = std::make_unique<TaskWorker>("web", ThreadPriority::Normal, 1);
    worker_->send([loop] { loop->run(); });
  }
  loop_->add(shared, std::move(request));
  return WebRequest(std::move(shared), loop_);
}

std::size_t WebClient::active_transfers() const { return loop_->active(); }

}  // namespace gr
