#pragma once
// An HTTP or HTTPS server on 127.0.0.1 (a free port) for one test, run on its own thread until
// the object goes. Handlers are cpp-httplib's; `release_stalls()` lets handlers that wait on
// `stall()` go, which the destructor does before stopping the server.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "support/TestCertificate.h"

namespace gr::testing {

class LoopbackServer {
 public:
  // Plain HTTP.
  LoopbackServer() : server_(std::make_unique<httplib::Server>()) {}
  // HTTPS with `certificate`.
  explicit LoopbackServer(const TestCertificate& certificate)
      : server_(std::make_unique<httplib::SSLServer>(certificate.certificate(), certificate.key())), tls_(true) {}
  ~LoopbackServer() {
    release_stalls();
    server_->stop();
    if (thread_.joinable()) thread_.join();
  }
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  httplib::Server& routes() { return *server_; }

  // One request per connection: a client that keeps its connection open (curl does) would
  // otherwise hold the server's stop for its keep-alive time.
  void close_after_each_request() { server_->set_keep_alive_max_count(1); }

  // Binds and serves; call after the routes are set.
  void start() {
    close_after_each_request();
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the loopback server could not bind");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    for (int i = 0; i < 2000 && !server_->is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }

  int port() const { return port_; }
  std::string url(const std::string& path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
  }

  // Blocks a handler until release_stalls() (or the server's end).
  void stall() {
    while (!released_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  void release_stalls() { released_ = true; }

 private:
  std::unique_ptr<httplib::Server> server_;
  bool tls_ = false;
  int port_ = 0;
  std::atomic<bool> released_{false};
  std::thread thread_;
};

}  // namespace gr::testing
