// The storage-permission operations: the stored hint (checkpref), the plugin query (getPermiss)
// and the app's settings page (requestPermission).
#include <gtest/gtest.h>

#include "board/BoardRegistration.h"
#include "board/checkpref.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/graph/Board.h"
#include "platform/graph/StateGraph.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/desktop/DesktopJava.h"
#include "platform/scene/SceneLoader.h"
#include "platform/storage/StoredSettings.h"
#include "support/FakeOpener.h"
#include "support/SceneLoading.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

struct Permission : ::testing::Test {
  Permission() {
    register_board_types();
    engine.install_service(std::make_unique<Board>());
    settings = &engine.install_service(std::make_unique<StoredSettings>(StoredSettings::open(folder / "data").value()));
  }
  void make_desktop(std::optional<std::string> opener, std::filesystem::path root) {
    DesktopJavaOptions options;
    options.data_folder = folder / "data";
    options.storage_root = std::move(root);
    options.opener = std::move(opener);
    desktop = std::make_unique<DesktopJava>(bridge, options);
  }
  StateGraph& load_graph(const std::string& action) {
    testing::load_scene_text(engine, R"({"objects": [{"name": "G", "components": [{"type": "StateGraph", "graph": {
      "events": ["yes", "no"],
      "states": [{"name": "Ask", "actions": [)" + action + R"(],
                  "transitions": {"yes": "Yes", "no": "No", "FINISHED": "Done"}},
                 {"name": "Yes"}, {"name": "No"}, {"name": "Done"}]}}]}]})",
                             "permission.json");
    return *first_graph(*engine.find_object("G"));
  }

  // Members are destroyed in reverse order, so desktop and installation go before the bridge they
  // refer to, and the folder goes last, after everything that keeps files in it.
  testing::TempFolder folder;
  Engine engine;
  StoredSettings* settings = nullptr;
  JavaBridge bridge;
  JavaBridge::Installation installation{bridge};
  std::unique_ptr<DesktopJava> desktop;
};

TEST_F(Permission, TheStoredHintShowsOkForNonZeroNoForZeroAndNothingWhenAbsent) {
  struct Case {
    std::optional<int> stored;
    bool ok_shown, no_shown;
  };
  for (const Case& c : {Case{std::nullopt, false, false}, Case{0, false, true}, Case{1, true, false}, Case{-7, true, false}}) {
    EXPECT_TRUE((c.stored ? settings->set_int("permission", *c.stored) : settings->delete_key("permission")).ok());
    GameObject& ok = engine.create_object("Ok");
    GameObject& no = engine.create_object("No");
    ok.set_active(false);
    no.set_active(false);
    auto& pref = engine.create_object("Pref").add_component<checkpref>();
    pref.ok_object = &ok;
    pref.no_object = &no;
    pref.check_now();
    EXPECT_EQ(ok.active_self(), c.ok_shown) << (c.stored ? std::to_string(*c.stored) : "absent");
    EXPECT_EQ(no.active_self(), c.no_shown) << (c.stored ? std::to_string(*c.stored) : "absent");
    if (c.stored) {
      // Never deactivates: a second check with the other answer shows the other object as well.
      EXPECT_TRUE(settings->set_int("permission", *c.stored == 0 ? 1 : 0).ok());
      pref.check_now();
      EXPECT_TRUE(ok.active_self()) << *c.stored;
      EXPECT_TRUE(no.active_self()) << *c.stored;
    }
    engine.destroy(ok);
    engine.destroy(no);
    engine.destroy(pref.game_object());
    engine.step();
  }
}

TEST_F(Permission, GetPermissFiresExactlyOneEventOneFrameAfterEntering) {
  for (bool writable : {true, false}) {
    // The answer depends on the storage root: the existing temporary folder gives "yes" and a
    // folder that was never created gives "no".
    make_desktop("", writable ? folder.path() : folder / "no-such-root");
    StateGraph& graph = load_graph(R"({"type": "getPermiss", "isTrue": "yes", "isFalse": "no"})");
    engine.step();  // the graph enters "Ask": the answer is read, nothing fired yet
    EXPECT_EQ(graph.current_state(), "Ask");
    engine.step();
    // Ending in Done instead would mean that the action finished without sending its answer.
    EXPECT_EQ(graph.current_state(), writable ? "Yes" : "No");
    engine.run(3);
    EXPECT_EQ(graph.current_state(), writable ? "Yes" : "No");
    // The next round loads another object named "G", and load_graph looks it up by name, so this
    // one has to go first.
    engine.destroy(graph.game_object());
    engine.step();
  }
  EXPECT_EQ(bridge.live_handles(), 0u);
}

TEST_F(Permission, RequestPermissionOpensTheSettingsPageAndFinishes) {
  testing::FakeOpener opener(folder.path());
  make_desktop(opener.program(), folder.path());
  // Drops whatever the set-up recorded, so the list compared below holds only the calls made by
  // the action.
  bridge.journal().clear();
  StateGraph& graph = load_graph(R"({"type": "requestPermission"})");
  engine.step();
  // One frame is enough here: unlike getPermiss, this action runs and finishes in the frame that
  // enters the state.
  EXPECT_EQ(graph.current_state(), "Done");
  // On the desktop the settings page is represented by opening the data folder, so that path is
  // what the opener receives.
  EXPECT_EQ(opener.wait_opened(), (folder / "data").string() + "\n");
  const auto calls = bridge.journal().call_texts();
  // The order matters, since each step uses an earlier result: the package name goes into the Uri,
  // the Uri into the Intent, and startActivity comes last with the Intent complete.
  const std::vector<std::string> expected = {
      "org.glyphreel.player.GlyphreelPlayer.currentActivity",
      "org.glyphreel.player.GlyphreelActivity#getPackageName()",
      "android.net.Uri.fromParts(\"package\", \"org.quillon.reels\", null)",
      "new android.content.Intent(\"android.settings.APPLICATION_DETAILS_SETTINGS\", <android.net.Uri>)",
      "android.content.Intent#addCategory(\"android.intent.category.DEFAULT\")",
      "android.content.Intent#setFlags(268435456)",
      "org.glyphreel.player.GlyphreelActivity#startActivity(<android.content.Intent>)",
  };
  EXPECT_EQ(calls, expected);
  EXPECT_EQ(bridge.live_handles(), 0u);
}

TEST_F(Permission, ARefusedSettingsPageIsLoggedAndTheActionStillFinishes) {
  make_desktop("", folder.path());  // no opener: the page cannot be shown
  LogCapture log;
  StateGraph& graph = load_graph(R"({"type": "requestPermission"})");
  engine.step();
  EXPECT_EQ(graph.current_state(), "Done");
  // The Java exception ends up in the log under the action's name and does not escape from step(),
  // so the graph can go on to Done.
  EXPECT_TRUE(log.contains(LogLevel::Error, "requestPermission: android.content.ActivityNotFoundException"));
  EXPECT_EQ(bridge.live_handles(), 0u);
}

}  // namespace
}  // namespace gr
