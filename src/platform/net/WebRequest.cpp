/*
 * Implements the main-thread handle on a transfer it shares through `transfer_`. Readers go
 * through reply(), which shows an empty result until the transfer is done. Cancelling, also on
 * destruction or reassignment, tells the queue, fills in a Cancelled reply and posts the waiting
 * routines to resume later.
 */
#include "platform/net/WebRequest.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/engine/BackgroundJob.h"
#include "platform/net/WebTransfer.h"

namespace gr {
namespace {

// One static object, so reply() can return a reference even when there is no transfer.
const WebReply& empty_reply() {
  static const WebReply none;
  return none;
}

// The size test comes first because std::equal reads as many characters from b as a has; the casts
// keep negative chars out of tolower, where they are undefined.
bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

WebRequest::~WebRequest() { cancel(); }

// Moving empties the other handle's pointers, so its destructor cancels nothing.
WebRequest::WebRequest(WebRequest&& other) noexcept
    : transfer_(std::move(other.transfer_)), queue_(std::move(other.queue_)) {}

WebRequest& WebRequest::operator=(WebRequest&& other) noexcept {
  if (this != &other) {
    cancel();
    transfer_ = std::move(other.transfer_);
    queue_ = std::move(other.queue_);
  }
  return *this;
}

bool WebRequest::done() const { return transfer_ && transfer_->done; }

float WebRequest::upload_progress() const { return transfer_ ? transfer_->upload.load() : 0.0f; }
float WebRequest::download_progress() const { return transfer_ ? transfer_->download.load() : 0.0f; }

const WebReply& WebRequest::reply() const { return done() ? transfer_->reply : empty_reply(); }

// Also None before the request is done, which is why the two tests below check done() first.
WebFailure WebRequest::failure() const { return reply().failure; }
bool WebRequest::transport_failed() const { return done() && failure() != WebFailure::None; }
bool WebRequest::http_error() const { return done() && failure() == WebFailure::None && status() >= 400; }
long WebRequest::status() const { return reply().status; }
const std::string& WebRequest::body() const { return reply().body; }

std::string WebRequest::error() const {
  if (transport_failed()) return reply().failure_text;
  if (http_error()) {
    const std::string& reason = reply().reason;
    return reason.empty() ? std::to_string(status()) : std::to_string(status()) + " " + reason;
  }
  return {};
}

// With duplicate headers the first one wins.
std::optional<std::string> WebRequest::header(std::string_view name) const {
  for (const auto& [key, value] : reply().headers)
    if (same_name(key, name)) return value;
  return std::nullopt;
}

void WebRequest::cancel() {
  if (!transfer_ || transfer_->done) return;
  if (queue_) queue_->cancel(transfer_->id);
  transfer_->done = true;
  transfer_->reply = WebReply{};
  transfer_->reply.failure = WebFailure::Cancelled;
  transfer_->reply.failure_text = "the request was cancelled";
  // A routine awaiting the request goes on in phase 9, not inside the call that cancelled it.
  auto waiting = std::exchange(transfer_->resume, {});
  if (!waiting.empty() && queue_) {
    // The task owns the callbacks, so it can run after this handle is destroyed.
    queue_->post([waiting = std::move(waiting)] {
      for (const auto& r : waiting) r();
    });
  }
}

// Relies on await_ready() having returned false: transfer_ is set and not yet done.
void WebRequest::Finished::await_suspend(Routine::Handle h) const {
  request_.transfer_->resume.push_back(detail::await_completion(h.promise().state, h));
}

}  // namespace gr
