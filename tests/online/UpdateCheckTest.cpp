#include <gtest/gtest.h>

#include <mutex>

#include "NetFixture.h"
#include "online/checkUpdate.h"
#include "platform/engine/Log.h"

namespace gr {
namespace {

struct UpdateCheck : testing::NetFixture {
  UpdateCheck() {
    http.routes().Post("/version", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard lock(mutex);
      received_package = req.get_param_value("PackageID");
      res.status = status;
      res.set_content(reply, "text/plain");
    });
    serve();
  }

  // Runs a graph whose state checks for an update with `installed` as the old version code, until
  // it leaves the state; the state it reached.
  std::string check(int installed, const std::string& address = {}) {
    const std::string url = address.empty() ? http.url("/version") : address;
    StateGraph& graph = run_graph(R"({
      "events": ["up", "same", "down"],
      "variables": {"newest": "int"},
      "states": [
        {"name": "Check", "actions": [{"type": "checkUpdate", "urlPost": ")" + url +
                                      R"(", "packID": "org.quillon.reels",
           "versionOld": )" + std::to_string(installed) +
                                      R"(, "versionNew": {"var": "newest"}, "updateNow": "up", "noUpdate": "same", "failed": "down"}],
         "transitions": {"up": "Update", "same": "Current", "down": "Failed", "FINISHED": "Finished"}},
        {"name": "Update"}, {"name": "Current"}, {"name": "Failed"}, {"name": "Finished"}]})",
                                  1);
    // In Check, or already past it: a refused connection can end the request within the first
    // frame, and the routine goes on in the phase its result arrives.
    EXPECT_TRUE(graph.running());
    step_until([&] { return graph.current_state() != "Check"; });
    newest = graph.variables().find("newest")->value().as_int();
    const std::string reached(graph.current_state());
    engine.destroy(*engine.find_object("G"));
    engine.step();
    return reached;
  }

  std::mutex mutex;
  std::string reply = "12";
  int status = 200;
  std::string received_package;
  int newest = -1;
};

TEST_F(UpdateCheck, TheNewestVersionDecidesBetweenUpdateAndNoUpdate) {
  struct Case {
    std::string reply;
    int status;
    int installed;
    const char* reached;
    int newest;
  };
  // An update needs a reply strictly greater than the installed code: 12 against 11 updates, 12
  // against 12 or 13 does not. Text that is no number counts as 0, so "abc" against 0 gives
  // "Current", and so does the run of a million sevens, which overflows.
  for (const Case& c : {Case{"12", 200, 11, "Update", 12}, Case{"12", 200, 12, "Current", 12},
                        Case{"12", 200, 13, "Current", 12}, Case{"abc", 200, 0, "Current", 0},
                        Case{"", 200, 5, "Current", 0}, Case{" +40\n", 200, 39, "Update", 40},
                        Case{"99", 500, 0, "Update", 99},  // an HTTP error reply is read like any reply
                        Case{"<html>Not Found</html>", 404, 0, "Current", 0},
                        Case{std::string(1'000'000, '7'), 200, 0, "Current", 0}}) {
    {
      // The inner block releases the lock before check() starts waiting; held any longer, it would
      // block the handler and the reply would never come.
      std::lock_guard lock(mutex);
      reply = c.reply;
      status = c.status;
    }
    LogCapture log;
    EXPECT_EQ(check(c.installed), c.reached) << c.reply.substr(0, 20);
    EXPECT_EQ(newest, c.newest) << c.reply.substr(0, 20);
    // The reply and the number are logged, a huge reply only in part.
    EXPECT_TRUE(log.contains(" " + std::to_string(c.newest))) << c.reply.substr(0, 20);
    for (const auto& line : log.texts(LogLevel::Info)) EXPECT_LT(line.size(), 1000u);
  }
  std::lock_guard lock(mutex);
  EXPECT_EQ(received_package, "org.quillon.reels");
}

TEST_F(UpdateCheck, TheUpdateUrlSettingIsTheAddressWhenSet) {
  // The graph names a dead address; the setting names the service.
  engine.service<AppConfig>().set("update_url", http.url("/version"));
  EXPECT_EQ(check(11, testing::closed_port_url("/version")), "Update");
  EXPECT_EQ(newest, 12);
}

TEST_F(UpdateCheck, ATransportFailureFiresFailed) {
  EXPECT_EQ(check(1, testing::closed_port_url("/version")), "Failed");
  EXPECT_EQ(newest, 0);  // untouched
}

TEST(VersionReply, OnlyAWholeDecimalNumberInThe32BitRangeCounts) {
  struct Case {
    const char* reply;
    std::int32_t value;
  };
  // Whitespace around the number and a single sign are accepted. 2147483648 is one past the
  // largest value and gives 0, while -2147483648 still fits.
  for (const Case& c : {Case{"12", 12}, Case{" 42\r\n", 42}, Case{"+7", 7}, Case{"-3", -3},
                        Case{"2147483647", 2147483647}, Case{"2147483648", 0}, Case{"-2147483648", INT32_MIN},
                        Case{"1.5", 0}, Case{"12abc", 0}, Case{"+-5", 0}, Case{"--5", 0}, Case{"+", 0},
                        Case{"1 2", 0}, Case{"0x10", 0}}) {
    EXPECT_EQ(checkUpdate::parse_version(c.reply), c.value) << c.reply;
  }
}

}  // namespace
}  // namespace gr
