#pragma once
// A TCP server on 127.0.0.1 (a free port) that answers each request with bytes the test chose for
// its path, written as they are and followed by the end of the connection: for replies no HTTP
// library would send (garbage, HTTP/0.9, a status of 0, nothing but "100 Continue").
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>
#include <stdexcept>
#include <string>
#include <thread>

namespace gr::testing {

class RawReplyServer {
 public:
  explicit RawReplyServer(std::map<std::string, std::string> replies) : replies_(std::move(replies)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("the raw loopback server could not listen");
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }
  ~RawReplyServer() {
    ::shutdown(listener_, SHUT_RDWR);  // ends the accept
    thread_.join();
    ::close(listener_);
  }
  RawReplyServer(const RawReplyServer&) = delete;
  RawReplyServer& operator=(const RawReplyServer&) = delete;

  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

 private:
  void serve() {
    for (;;) {
      const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (connection < 0) return;
      std::string request;
      char buffer[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(connection, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<std::size_t>(n));
      }
      // "GET /path HTTP/1.1"
      const auto first = request.find(' ');
      const auto second = request.find(' ', first + 1);
      const std::string path = first == std::string::npos ? "" : request.substr(first + 1, second - first - 1);
      const auto reply = replies_.find(path);
      if (reply != replies_.end()) {
        std::size_t sent = 0;
        while (sent < reply->second.size()) {
          const ssize_t n = ::send(connection, reply->second.data() + sent, reply->second.size() - sent, MSG_NOSIGNAL);
          if (n <= 0) break;
          sent += static_cast<std::size_t>(n);
        }
      }
      ::shutdown(connection, SHUT_WR);
      ::close(connection);
    }
  }

  std::map<std::string, std::string> replies_;
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

}  // namespace gr::testing
