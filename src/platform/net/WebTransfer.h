#pragma once
// Internal to the web layer: the state one request shares between its handle (main thread) and
// the transfer thread, and the queue through which a handle cancels its transfer.
#include <atomic>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "platform/net/WebReply.h"

namespace gr::detail {

struct WebTransfer {
  explicit WebTransfer(std::uint64_t transfer_id) : id(transfer_id) {}

  const std::uint64_t id;
  // Written by the transfer thread, read anywhere.
  std::atomic<float> upload{0};
  std::atomic<float> download{0};
  // Main thread only: set by the hand-over task or by cancel().
  bool done = false;
  WebReply reply;
  // Main thread only: what resumes the routines awaiting the request (WebRequest::finished()),
  // called once it is done.
  std::vector<std::function<void()>> resume;

  // Main thread: marks the transfer done and resumes its waiting routines.
  void finish(WebReply result) {
    reply = std::move(result);
    done = true;
    for (auto& r : std::exchange(resume, {})) r();
  }
};

class WebTransferQueue {
 public:
  virtual ~WebTransferQueue() = default;
  // Any thread; the transfer thread drops the transfer soon after (nothing when it is gone).
  virtual void cancel(std::uint64_t id) = 0;
  // Runs `task` on the main thread later (the client's main-thread queue).
  virtual void post(std::function<void()> task) = 0;
};

}  // namespace gr::detail
