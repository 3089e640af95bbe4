// Publishing a finished file: the delayed media scan, the view and send intents, the full-screen
// movie player, and the action that picks between them.
#include <gtest/gtest.h>

#include "app/Registration.h"
#include "media/myView.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/graph/Board.h"
#include "platform/graph/StateGraph.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/desktop/DesktopJava.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/Storage.h"
#include "platform/video/FullScreenMovie.h"
#include "recording/Record.h"
#include "support/FakeOpener.h"
#include "support/SceneLoading.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

// Sets up the services that publishing needs, with storage rooted in a temporary folder. Tests
// call make_desktop before anything that reaches Java, choosing there whether a viewer program
// exists.
struct Publishing : ::testing::Test {
  Publishing() {
    app::register_all_types();
    engine.install_service(std::make_unique<Board>());
    const Result<void> prepared = engine.install_service(std::make_unique<Storage>(folder.path())).prepare();
    EXPECT_TRUE(prepared.ok()) << prepared.error();
    movie = &engine.install_service(std::make_unique<FullScreenMovie>());
  }
  // An empty string stands for a desktop where no app accepts a view intent; a FakeOpener's
  // program stands for one that does.
  void make_desktop(std::optional<std::string> opener) {
    DesktopJavaOptions options;
    options.data_folder = folder / "data";
    options.storage_root = folder.path();
    options.opener = std::move(opener);
    // The new desktop is built before the old one held here is destroyed. A test that swaps them
    // therefore resets `desktop` first, so that two never share the bridge.
    desktop = std::make_unique<DesktopJava>(bridge, options);
  }
  Record& record() {
    // Created on first use and then reused, so repeated calls reach the same component.
    if (!record_) record_ = &engine.create_object("Recording Camera").add_component<Record>();
    return *record_;
  }
  std::vector<std::string> scans() {
    std::vector<std::string> out;
    for (const auto& t : bridge.journal().call_texts())
      if (t.find("scanFile") != std::string::npos) out.push_back(t);
    return out;
  }
  StateGraph& run_open_gif_vid(const std::string& path) {
    // Keeps an existing variable, so a test can call this repeatedly and just change the path.
    engine.service<Board>().variables().define_or_keep("pp", VariableKind::String, VariableKind::Variant, created);
    engine.service<Board>().get_string("pp")->set(path);
    testing::load_scene_text(engine, R"({"objects": [{"name": "G", "components": [{"type": "StateGraph", "graph": {
      "states": [{"name": "Open", "actions": [{"type": "openGifVid", "inputUrl": {"var": "pp"}}],
                  "transitions": {"FINISHED": "Done"}}, {"name": "Done"}]}}]}]})",
                             "open.json");
    engine.step();
    // The graph is looked up by object name, so a caller that runs this again must first destroy
    // the previous "G".
    return *first_graph(*engine.find_object("G"));
  }

  testing::TempFolder folder;
  Engine engine;
  JavaBridge bridge;
  JavaBridge::Installation installation{bridge};
  // Members are destroyed in reverse order, so the desktop goes before the bridge it was built on.
  std::unique_ptr<DesktopJava> desktop;
  FullScreenMovie* movie = nullptr;
  Record* record_ = nullptr;
  bool created = false;
};

TEST_F(Publishing, RefreshDbScansAfterOneSecondAndNotAtAllForAMissingFile) {
  make_desktop("");
  const std::string file = (folder / "Glyphreel" / "a.gif").string();
  testing::write_file(file, "GIF89a");
  auto& view = engine.create_object("View").add_component<myView>();
  view.start_routine(view.refresh_db(file));
  record().start_routine(record().refresh_media_index((folder / "nothing.mp4").string()));
  engine.run(30);
  // The one-second wait is bracketed: no scan after 30 frames, exactly one after 32.
  EXPECT_TRUE(scans().empty());
  engine.run(2);
  ASSERT_EQ(scans().size(), 1u);
  EXPECT_NE(scans()[0].find(file), std::string::npos);
  // Runs well past the delay, so a late scan for the missing file or a second one for the GIF
  // would be caught.
  engine.run(40);
  EXPECT_EQ(scans().size(), 1u) << "the missing file makes no Java call";
  EXPECT_EQ(engine.running_routines(), 0u);
  // Every Java reference taken along the way has to be released again.
  EXPECT_EQ(bridge.live_handles(), 0u);
}

TEST_F(Publishing, OpenUrlIsTrueWhenTheViewerStartsAndFalseWithoutThrowingWhenNoneAccepts) {
  testing::FakeOpener opener(folder.path());
  make_desktop(opener.program());
  set_field(record(), "path", (folder / "clip.mp4").string());
  EXPECT_TRUE(record().open_video());
  EXPECT_EQ(opener.wait_opened(), record().path() + "\n");
  EXPECT_EQ(desktop->intents().started().back().type, "video/mp4");

  desktop.reset();
  make_desktop("");
  // The refusal surfaces as false; an exception escaping from open_video would fail the test.
  EXPECT_FALSE(record().open_video());
  EXPECT_EQ(bridge.live_handles(), 0u);
}

TEST_F(Publishing, PreviewGifOpensTheLastSavedFileNotThePath) {
  make_desktop("");
  set_field(record(), "path", "/s/Glyphreel/clip.mp4");
  // Must come before m_LastFile is set, because the first frame would wipe a value set earlier.
  engine.step();  // start() clears m_LastFile
  record().preview_gif();  // nothing saved yet: "file://" with an empty path, refused quietly
  // A refused intent is journalled too, so the next one is found at index 1.
  ASSERT_EQ(desktop->intents().started().size(), 1u);
  EXPECT_EQ(desktop->intents().started()[0].data, "file://");
  EXPECT_EQ(desktop->intents().started()[0].type, "image/gif");
  set_field(record(), "m_LastFile", "/s/Glyphreel/GifCapture-240101120000.gif");
  record().preview_gif();
  EXPECT_EQ(desktop->intents().started()[1].data, "file:///s/Glyphreel/GifCapture-240101120000.gif");
}

TEST_F(Publishing, OpenUrlGifAnswersWhetherAViewerStartedAndDropsARefusalWithoutAWord) {
  testing::FakeOpener opener(folder.path());
  make_desktop(opener.program());
  engine.step();  // start() clears m_LastFile
  const std::string gif = (folder / "GifCapture-240101120000.gif").string();
  set_field(record(), "m_LastFile", gif);
  // Called by name, as a graph calls it: the answer is the operation's value.
  EXPECT_EQ(call_operation(record(), "openUrlGIF", {}).as_bool(), true);
  EXPECT_EQ(opener.wait_opened(), gif + "\n");
  EXPECT_EQ(desktop->intents().started().back().type, "image/gif");

  desktop.reset();
  make_desktop("");  // no app accepts a view intent
  LogCapture log;
  EXPECT_EQ(call_operation(record(), "openUrlGIF", {}).as_bool(), false);
  // The caller learns of the refusal from the returned false alone, unlike the openGifVid action,
  // which logs a warning.
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(bridge.live_handles(), 0u);
}

TEST_F(Publishing, ShareSendsThePathAsVideoMp4EvenAfterAGif) {
  make_desktop("");
  set_field(record(), "path", "/s/Glyphreel/GifCapture-240101120000.gif");
  record().share();
  const auto& shared = desktop->intents().share_sheet().journal();
  ASSERT_EQ(shared.size(), 1u);
  // The type is fixed and does not follow the file's extension.
  EXPECT_EQ(shared[0].type, "video/mp4");
  EXPECT_EQ(shared[0].stream, "file:///s/Glyphreel/GifCapture-240101120000.gif");
  EXPECT_EQ(bridge.live_handles(), 0u);
}

TEST_F(Publishing, PreviewNowPlaysThePlainPathFullScreenOnBlackWithAspectKept) {
  make_desktop("");
  set_field(record(), "path", "/s/Glyphreel/clip.mp4");
  record().preview();
  ASSERT_EQ(movie->journal().size(), 1u);
  const MovieRequest& played = movie->journal()[0];
  EXPECT_EQ(played.path, "/s/Glyphreel/clip.mp4");
  EXPECT_EQ(played.background.r + played.background.g + played.background.b, 0.0f);
  EXPECT_EQ(played.controls, MovieControls::Full);
  EXPECT_EQ(played.scaling, MovieScaling::AspectFit);
}

TEST_F(Publishing, OpenGifVidChoosesByACaseSensitiveGifAnywhereInThePath) {
  testing::FakeOpener opener(folder.path());
  make_desktop(opener.program());
  struct Case {
    std::string path;
    bool view;
  };
  // The second path goes to the viewer although it is a video, because its folder name contains
  // "gif"; the third goes to the movie player because "GIF" in capitals does not match.
  for (const Case& c : {Case{"/s/Glyphreel/a.gif", true}, Case{"/s/gifs/clip.mp4", true}, Case{"/s/Glyphreel/A.GIF", false},
                        Case{"/s/Glyphreel/clip.mp4", false}}) {
    // Both journals grow from case to case, so each case is measured against the counts before it:
    // one of them must gain an entry and the other none.
    const std::size_t intents = desktop->intents().started().size();
    const std::size_t movies = movie->journal().size();
    StateGraph& graph = run_open_gif_vid(c.path);
    EXPECT_EQ(graph.current_state(), "Done") << c.path;
    EXPECT_EQ(desktop->intents().started().size(), intents + (c.view ? 1 : 0)) << c.path;
    EXPECT_EQ(movie->journal().size(), movies + (c.view ? 0 : 1)) << c.path;
    if (c.view) EXPECT_EQ(desktop->intents().started().back().type, "image/gif");
    else EXPECT_EQ(movie->journal().back().path, c.path);
    // Removes this case's "G" and lets a frame pass, so the next lookup by name finds the newly
    // loaded object.
    engine.destroy(graph.game_object());
    engine.step();
  }
}

TEST_F(Publishing, OpenGifVidLogsARefusedViewerAndStillFinishes) {
  make_desktop("");
  LogCapture log;
  StateGraph& graph = run_open_gif_vid("/s/Glyphreel/a.gif");
  // The action reports FINISHED even when no viewer starts, so a graph is not left stuck in this
  // state.
  EXPECT_EQ(graph.current_state(), "Done");
  EXPECT_TRUE(log.contains(LogLevel::Warning, "Failed to Open App 1: android.content.ActivityNotFoundException"));
}

}  // namespace
}  // namespace gr
