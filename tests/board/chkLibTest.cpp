#include "board/chkLib.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "board/LibraryArchive.h"
#include "board/StartupFixture.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/PublishFile.h"
#include "platform/engine/Transform.h"
#include "platform/graph/Board.h"
#include "platform/services/Sha256.h"
#include "platform/ui/Slider.h"
#include "support/LoopbackServer.h"
#include "support/SceneLoading.h"
#include "support/StepUntil.h"

namespace gr {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr const char* kArchive = "PK\x03\x04 a small library archive";

// The start-up scene: the splash object with chkLib, its panel, the object hidden when the splash
// begins, and the flow graph that hears "y".
constexpr const char* kScene = R"({
  "board": {"started": {"kind": "bool", "value": false}},
  "objects": [
    {"name": "Flow", "components": [{"type": "StateGraph", "graph": {
      "events": ["y"],
      "states": [{"name": "Wait", "transitions": {"y": "Go"}}, {"name": "Go"}]}}]},
    {"name": "Without"},
    {"name": "Panel", "active": false, "scale": [0, 0, 0], "components": [{"type": "Slider"}]},
    {"name": "Splash", "components": [{"type": "chkLib", "fields": {
      "behaviorDone": {"ref": "Flow"}, "splashWithout": {"ref": "Without"},
      "checklibObj": {"ref": "Panel"}, "sliDer": {"ref": "Panel"}}}]}
  ]})";

struct ChkLib : ::testing::Test, testing::StartupFixture {
  ChkLib() {
    server.routes().Get(std::string(kLibraryArchivePath), [this](const httplib::Request&, httplib::Response& res) {
      ++requests;
      if (reply_status != 200) res.status = reply_status;
      res.set_content(reply_body, "application/octet-stream");
    });
    server.start();
    config->set(kLibraryBaseUrlSetting, "http://127.0.0.1:" + std::to_string(server.port()));
    config->set(kLibraryDigestSetting, sha256_hex(kArchive).value());
  }

  void load() {
    testing::load_scene_text(engine, kScene, "startup.json");
    flow = first_graph(*engine.find_object("Flow"));
    splash = engine.find_object("Splash")->get_component<chkLib>();
    without = engine.find_object("Without");
    for (GameObject* root : engine.roots())
      if (root->name() == "Panel") panel = root;
  }
  bool started() { return engine.service<Board>().get_bool("started")->as_bool(); }
  std::string archive_file() const { return library_archive_file(data_folder); }

  testing::LoopbackServer server;
  // Atomic because httplib runs the handler on a thread of its own while the test reads the count.
  std::atomic<int> requests{0};
  int reply_status = 200;
  std::string reply_body = kArchive;
  StateGraph* flow = nullptr;
  chkLib* splash = nullptr;
  GameObject* without = nullptr;
  GameObject* panel = nullptr;
};

TEST_F(ChkLib, WithLibPresentTheSplashSendsYOnTheFirstFrameAndStartsAfterTwoSeconds) {
  EXPECT_TRUE(settings->set_string("lib", "anything").ok());
  load();
  engine.step();
  EXPECT_EQ(flow->current_state(), "Go");
  EXPECT_FALSE(without->active_self());
  EXPECT_EQ(splash->timewait, 2);
  EXPECT_EQ(splash->transform().local_scale(), (Vec3{1, 1, 0}));
  EXPECT_FALSE(splash->download_done);
  // 2 s at 1/30 s a frame: "started" turns true 60 frames after the first.
  engine.run(59);
  EXPECT_FALSE(started());
  engine.step();
  EXPECT_TRUE(started());
  EXPECT_TRUE(splash->download_done);
  EXPECT_EQ(panel->transform().local_scale(), (Vec3{0, 0, 0}));
  EXPECT_EQ(requests, 0);
}

TEST_F(ChkLib, ASecondVisitHidesTheSplashAtOnceWithoutAWait) {
  EXPECT_TRUE(settings->set_string("lib", "yeah").ok());
  engine.service<Board>().variables().define("started", VariableKind::Bool)->set(true);
  load();
  engine.step();
  EXPECT_EQ(splash->transform().local_scale(), (Vec3{0, 0, 0}));
  EXPECT_EQ(splash->timewait, 0);
  EXPECT_EQ(flow->current_state(), "Go");
  engine.step();
  EXPECT_TRUE(splash->download_done);
  EXPECT_TRUE(started());
}

TEST_F(ChkLib, WithoutLibTheArchiveIsFetchedCheckedStoredAndOnlyThenTheSplashRuns) {
  load();
  engine.step();
  EXPECT_EQ(flow->current_state(), "Wait");
  EXPECT_TRUE(panel->active_self());
  EXPECT_EQ(panel->transform().local_scale(), (Vec3{1, 1, 0}));
  ASSERT_TRUE(testing::step_until(engine, [&] { return flow->current_state() == "Go"; }));
  EXPECT_EQ(testing::read_file(archive_file()), kArchive);
  EXPECT_EQ(settings->get_string("lib"), "yeah");
  EXPECT_FALSE(splash->downloading);
  EXPECT_FALSE(started());
  EXPECT_EQ(panel->get_component<Slider>()->value(), 1.0f);
  for (const auto& entry : fs::directory_iterator(data_folder))
    EXPECT_FALSE(is_publish_temporary(entry.path().filename().string())) << entry.path();
}

TEST_F(ChkLib, A404AndADigestMismatchAreFailedAttemptsThatRepeat) {
  struct Case {
    int status;
    std::string body;
  };
  for (const Case& c : {Case{404, kArchive}, Case{200, "not the archive"}}) {
    reply_status = c.status;
    reply_body = c.body;
    requests = 0;
    load();
    ASSERT_TRUE(testing::step_until(engine, [&] { return requests >= 3; })) << c.status;
    EXPECT_FALSE(fs::exists(archive_file()));
    EXPECT_FALSE(settings->has_key("lib"));
    EXPECT_EQ(flow->current_state(), "Wait");
    EXPECT_TRUE(splash->downloading);
    EXPECT_FALSE(started());
    engine.destroy(*engine.find_object("Splash"));
    engine.destroy(*engine.find_object("Flow"));
    engine.destroy(*panel);
    engine.destroy(*without);
    engine.step();
  }
}

TEST_F(ChkLib, WithTheNetworkOffAttemptsRepeatEveryFewFramesAndThePanelStays) {
  int closed_port = 0;
  {
    testing::LoopbackServer gone;
    gone.start();
    closed_port = gone.port();
  }
  config->set(kLibraryBaseUrlSetting, "http://127.0.0.1:" + std::to_string(closed_port));
  LogCapture log;
  load();
  std::int64_t first = -1, third = -1;
  ASSERT_TRUE(testing::step_until(engine, [&] {
    if (first < 0 && splash->attempts() == 1) first = engine.time().frame_count;
    if (third < 0 && splash->attempts() == 3) third = engine.time().frame_count;
    return splash->attempts() >= 4;  // the third attempt has ended too
  }));
  EXPECT_LE(third - first, 60) << "attempts should follow each other within a few frames each";
  EXPECT_TRUE(panel->active_self());
  EXPECT_EQ(flow->current_state(), "Wait");
  EXPECT_FALSE(settings->has_key("lib"));
  EXPECT_TRUE(log.contains(LogLevel::Info, "no connection"));
  // The same failure again and again is one log line, not one an attempt.
  const auto lines = log.texts(LogLevel::Info);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& t) { return t.find("attempt failed") != std::string::npos; }),
            1);
}

TEST_F(ChkLib, AFailedWriteIsAFailedAttemptLoggedOnceAndTheNextGoodWriteStoresIt) {
  // A folder where the archive goes: every write of it fails, while the download itself is good.
  fs::create_directories(archive_file());
  LogCapture log;
  load();
  ASSERT_TRUE(testing::step_until(engine, [&] { return requests >= 3; }));
  EXPECT_FALSE(settings->has_key("lib"));
  EXPECT_EQ(flow->current_state(), "Wait");
  EXPECT_TRUE(splash->downloading);
  EXPECT_FALSE(started());
  const auto errors = log.texts(LogLevel::Error);
  EXPECT_EQ(std::count_if(errors.begin(), errors.end(),
                          [](const std::string& t) { return t.find("could not be stored") != std::string::npos; }),
            1);
  // Once the archive can be written, the next attempt stores it and the splash goes on.
  fs::remove(archive_file());
  ASSERT_TRUE(testing::step_until(engine, [&] { return flow->current_state() == "Go"; }));
  EXPECT_EQ(testing::read_file(archive_file()), kArchive);
  EXPECT_EQ(settings->get_string("lib"), "yeah");
  for (const auto& entry : fs::directory_iterator(data_folder))
    EXPECT_FALSE(is_publish_temporary(entry.path().filename().string())) << entry.path();
}

TEST_F(ChkLib, NoLogLineOrErrorCarriesTheServerAddressOrTheDigest) {
  LogCapture log;
  const std::string address = "127.0.0.1:" + std::to_string(server.port());
  const std::string digest = sha256_hex(kArchive).value();
  // A failing attempt of each kind, then a success.
  reply_status = 404;
  load();
  ASSERT_TRUE(testing::step_until(engine, [&] { return requests >= 2; }));
  reply_status = 200;
  reply_body = "wrong bytes";
  const int before = requests;
  ASSERT_TRUE(testing::step_until(engine, [&] { return requests >= before + 2; }));
  reply_body = kArchive;
  ASSERT_TRUE(testing::step_until(engine, [&] { return settings->has_key("lib"); }));
  ASSERT_FALSE(log.lines().empty());
  for (const LogLine& line : log.lines()) {
    EXPECT_EQ(line.text.find(address), std::string::npos) << line.text;
    EXPECT_EQ(line.text.find(digest), std::string::npos) << line.text;
  }
}

TEST_F(ChkLib, TheShippedArchiveMatchesItsDigestThroughTheDefaultFileAddress) {
  AppConfig defaults;
  apply_library_defaults(defaults, fs::path(GLYPHREEL_SOURCE_DIR) / "assets" / "library");
  ASSERT_TRUE(defaults.get(kLibraryBaseUrlSetting)->rfind("file:///", 0) == 0);
  config->set(kLibraryBaseUrlSetting, *defaults.get(kLibraryBaseUrlSetting));
  config->set(kLibraryDigestSetting, *defaults.get(kLibraryDigestSetting));
  load();
  ASSERT_TRUE(testing::step_until(engine, [&] { return settings->has_key("lib"); }));
  const std::string shipped = testing::read_file(fs::path(GLYPHREEL_SOURCE_DIR) / "assets/library" /
                                                 std::string(kLibraryArchivePath).substr(1));
  EXPECT_FALSE(shipped.empty());
  EXPECT_EQ(testing::read_file(archive_file()), shipped);
}

TEST_F(ChkLib, SettingsGivenByTheUserAreNotReplacedByTheDefaults) {
  AppConfig given;
  given.set(kLibraryBaseUrlSetting, "https://lib.example");
  // Far too short for a real digest, which shows that a given value is kept as it is and not
  // judged here.
  given.set(kLibraryDigestSetting, "ab");
  apply_library_defaults(given, fs::path(GLYPHREEL_SOURCE_DIR) / "assets" / "library");
  EXPECT_EQ(given.get(kLibraryBaseUrlSetting), "https://lib.example");
  EXPECT_EQ(given.get(kLibraryDigestSetting), "ab");
  EXPECT_EQ(library_archive_url(given), "https://lib.example/apps/public/lib/tonepatch-release.aar");
}

}  // namespace
}  // namespace gr
