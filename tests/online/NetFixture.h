#pragma once
// The online fixture with a loopback HTTP server that the test fills with routes, and the web
// client installed (trace on, so tests can also read what the transfers themselves report).
// The image host's address points at the server; its client id is kClientId.
#include <chrono>
#include <thread>

#include "OnlineFixture.h"
#include "platform/net/WebClient.h"
#include "platform/services/AppConfig.h"
#include "support/LoopbackServer.h"
#include "support/StepUntil.h"

namespace gr::testing {

// Declared first, destroyed last: the engine and its web client go before the server.
struct ServerHolder {
  LoopbackServer http;
};

struct NetFixture : ServerHolder, OnlineFixture {
  static constexpr const char* kClientId = "7a1c9e0b5d2f8c6";

  NetFixture() {
    WebClientOptions options;
    options.trace = true;
    options.connect_timeout_seconds = 2;
    options.low_speed_seconds = 2;
    WebClient::install(engine, options);
    engine.service<AppConfig>().set("imgur_client_id", kClientId);
  }

  // Binds the server (after the test set its routes) and points the image host at it.
  void serve() {
    http.start();
    engine.service<AppConfig>().set("imgur_api_host", http.url(""));
  }

  // Steps the engine until `done()` holds or 10 s of wall time have passed.
  template <class F>
  bool step_until(F&& done) {
    return testing::step_until(engine, done);
  }
};

// An address on loopback where nothing listens.
inline std::string closed_port_url(const std::string& path) { return "http://127.0.0.1:9" + path; }

}  // namespace gr::testing
