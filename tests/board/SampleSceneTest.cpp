// The shipped sample scene, run headless: its graphs drive getlistFile and checkfolder through
// events and actions.
#include <gtest/gtest.h>

#include "board/BoardRegistration.h"
#include "platform/engine/Engine.h"
#include "platform/graph/Board.h"
#include "platform/graph/StateGraph.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/Storage.h"
#include "support/SceneLoading.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

namespace fs = std::filesystem;

struct SampleScene : ::testing::Test {
  SampleScene() {
    register_board_types();
    const Result<void> prepared = engine.install_service(std::make_unique<Storage>(tmp.path())).prepare();
    EXPECT_TRUE(prepared.ok()) << prepared.error();
    engine.install_service(std::make_unique<Board>());
  }
  testing::TempFolder tmp;
  Engine engine;

  StateGraph& shell() { return *first_graph(*engine.find_object("Shell")); }
  void run() {
    testing::load_scene_file(engine, fs::path(GLYPHREEL_SOURCE_DIR) / "scenes" / "sample-graph.json");
    engine.run(120);
  }
  fs::path data() const { return engine.service<Storage>().data_folder(); }
};

TEST_F(SampleScene, MovesTheOldWorkFolderAndEndsReady) {
  testing::write_file(tmp / "Glyphreel" / "GifCapture-240307090502.gif", "gif");
  testing::write_file(tmp / "Glyphreel" / "Glyphreel-20240307090502.mp4", "mp4");
  run();
  EXPECT_EQ(shell().current_state(), "Ready");
  // The flag lives on the board, an engine service, and so survives unloading the scene. The
  // second-visit test depends on that.
  EXPECT_TRUE(engine.service<Board>().get_bool("started")->as_bool());
  EXPECT_EQ(testing::read_file(data() / "GifCapture-240307090502.gif"), "gif");
  EXPECT_EQ(testing::read_file(data() / "Glyphreel-20240307090502.mp4"), "mp4");
  EXPECT_FALSE(fs::exists(tmp / "Glyphreel"));
}

TEST_F(SampleScene, WithoutAWorkFolderItGoesStraightToReady) {
  run();
  EXPECT_EQ(shell().current_state(), "Ready");
}

TEST_F(SampleScene, ASecondVisitInOneRunSkipsTheSplashWait) {
  run();
  engine.unload_scene(engine.active_scene());
  engine.step();
  testing::load_scene_file(engine, fs::path(GLYPHREEL_SOURCE_DIR) / "scenes" / "sample-graph.json");
  engine.step();  // "started" is still true: straight past the splash in the first frame
  EXPECT_EQ(shell().current_state(), "Ready");
}

}  // namespace
}  // namespace gr
