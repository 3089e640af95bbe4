// libcurl is not linked: the first request loads it. This executable links the web library alone
// (not libcurl), so it sees the process as the app does.
#include "platform/net/CurlLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/net/WebClient.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

using namespace std::chrono_literals;

TEST(CurlLibrary, LoadsWithTheFirstRequestAndWorks) {
  testing::TempFolder folder;
  testing::write_file(folder / "data.txt", "loaded on first use");
  Engine engine;
  WebClient& client = WebClient::install(engine);
  EXPECT_FALSE(curl::library().in_process()) << "a client that has sent nothing must not load libcurl";

  // A request refused before sending does not load it either.
  WebRequest refused = client.send(HttpRequest::get("gopher://example.invalid/"));
  EXPECT_TRUE(refused.done());
  EXPECT_FALSE(curl::library().in_process());

  WebRequest request = client.send(HttpRequest::get("file://" + (folder / "data.txt").string()));
  EXPECT_TRUE(curl::library().in_process());
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!request.done() && std::chrono::steady_clock::now() < deadline) {
    engine.step();
    std::this_thread::sleep_for(1ms);
  }
  ASSERT_TRUE(request.done());
  EXPECT_EQ(request.error(), "");
  EXPECT_EQ(request.body(), "loaded on first use");
}

}  // namespace
}  // namespace gr
