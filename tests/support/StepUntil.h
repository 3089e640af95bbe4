#pragma once
// Steps an engine until a condition holds, for tests whose work runs on other threads (background
// jobs, web transfers, the thumbnailer): after each frame it sleeps `pause` so those threads get
// the processor, and it gives up after `limit` of wall time. Returns the condition's last answer.
#include <chrono>
#include <thread>

#include "platform/engine/Engine.h"

namespace gr::testing {

template <class F>
bool step_until(Engine& engine, F&& done, std::chrono::milliseconds limit = std::chrono::seconds(10),
                std::chrono::microseconds pause = std::chrono::milliseconds(1)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    engine.step();
    std::this_thread::sleep_for(pause);
  }
  return done();
}

}  // namespace gr::testing
