#pragma once
// One web request in flight, held by whoever waits for it (a component's field, a routine's local).
//
//   www_ = engine().service<WebClient>().send(HttpRequest::get(url));
//   co_await www_.finished();                // resumed like a background job's routine
//   if (www_.transport_failed()) ...        // no connection, lookup, time-out, TLS, ...
//   else if (www_.http_error()) ...          // a reply with status >= 400: error() is "404 Not Found"
//   else use(www_.body());
//
// The transfer runs on the web client's thread; its result is handed over through the engine's
// main-thread queue, so `done()` turns true in phase 9 of some frame and every reader runs on the
// main thread. A routine awaiting `finished()` resumes right there, in phase 9, through the same
// wait as a background job (BackgroundJob.h): when its owner is gone by then, nothing after the
// co_await runs. Code that watches a request each frame instead (a graph action's update) reads
// `done()`. Only the two progress figures are updated from the transfer thread (atomics).
//
// Destroying (or reassigning) an unfinished request cancels it: the transfer thread drops the
// connection and frees the buffers, and a result already on its way is thrown away; a routine
// awaiting it resumes in the next phase 9 and finds it Cancelled. A request that outlives its
// client simply never finishes.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/Routine.h"
#include "platform/net/WebReply.h"

namespace gr {

namespace detail {
struct WebTransfer;
class WebTransferQueue;
}  // namespace detail

class WebRequest {
 public:
  WebRequest() = default;  // no request: never done, progress 0
  ~WebRequest();
  WebRequest(WebRequest&& other) noexcept;
  WebRequest& operator=(WebRequest&& other) noexcept;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // True when a request was sent through this handle.
  bool sent() const { return transfer_ != nullptr; }
  // True once the request has ended in any way (reply, transport failure, cancelled).
  bool done() const;

  // 0..1: the share of the body sent, and of the reply received. Both are 1 once a reply has
  // arrived; without a known reply length the download share stays 0 until then.
  float upload_progress() const;
  float download_progress() const;

  // Transport failure: no complete reply. Meaningful once done().
  bool transport_failed() const;
  WebFailure failure() const;
  // A reply with a status of 400 or more.
  bool http_error() const;
  // The transport failure's text, else for an HTTP error "<code> <reason phrase>", else empty.
  std::string error() const;
  // What a log line may say of the transport failure (web_failure_report): never the host.
  std::string failure_report() const { return web_failure_report(reply()); }

  long status() const;
  const std::string& body() const;
  // A reply header by name (any case); empty when absent.
  std::optional<std::string> header(std::string_view name) const;
  // The whole result (empty before done()).
  const WebReply& reply() const;

  // Ends an unfinished request at once: done() becomes true with failure Cancelled.
  void cancel();

  // `co_await request.finished()` in a routine: goes on once the request is done (at once when it
  // is done already, or when nothing was sent). The request must stay where it is (a field, a
  // local of the routine) until then.
  class [[nodiscard]] Finished {
   public:
    explicit Finished(const WebRequest& request) : request_(request) {}
    bool await_ready() const noexcept { return !request_.sent() || request_.done(); }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}

   private:
    const WebRequest& request_;
  };
  Finished finished() const { return Finished(*this); }

 private:
  friend class WebClient;
  WebRequest(std::shared_ptr<detail::WebTransfer> transfer, std::shared_ptr<detail::WebTransferQueue> queue)
      : transfer_(std::move(transfer)), queue_(std::move(queue)) {}

  std::shared_ptr<detail::WebTransfer> transfer_;
  std::shared_ptr<detail::WebTransferQueue> queue_;
};

}  // namespace gr
