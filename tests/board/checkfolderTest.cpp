#include "board/checkfolder.h"

#include <gtest/gtest.h>

#include "board/BoardRegistration.h"
#include "board/WorkFolder.h"
#include "platform/engine/Engine.h"
#include "platform/graph/StateGraph.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/Storage.h"
#include "support/SceneLoading.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

namespace fs = std::filesystem;

struct CheckFolder : ::testing::Test {
  CheckFolder() {
    register_board_types();
    const Result<void> prepared = engine.install_service(std::make_unique<Storage>(tmp.path())).prepare();
    EXPECT_TRUE(prepared.ok()) << prepared.error();
  }
  testing::TempFolder tmp;
  Engine engine;

  StateGraph& run_graph() {
    testing::load_scene_text(engine, R"({"objects": [{"name": "G", "components": [{"type": "StateGraph", "graph": {
      "events": ["yes", "no"],
      "variables": {"folder": "string"},
      "states": [
        {"name": "Check", "actions": [{"type": "checkfolder", "inputFolder": {"var": "folder"}, "yes": "yes", "no": "no"}],
         "transitions": {"yes": "Yes", "no": "No", "FINISHED": "Finished"}},
        {"name": "Yes"}, {"name": "No"}, {"name": "Finished"}]}}]}]})",
                             "check.json");
    engine.step();
    return *first_graph(*engine.find_object("G"));
  }
  std::string slash() const { return work_folder_slash(engine.service<Storage>().data_folder()); }
};

TEST_F(CheckFolder, AMissingWorkFolderFiresNoAndIsNotCreated) {
  StateGraph& g = run_graph();
  EXPECT_EQ(g.current_state(), "No");
  // The variable gets the folder's path, with its closing slash, even though the folder is not
  // there.
  EXPECT_EQ(g.variables().find("folder")->as_string(), slash());
  EXPECT_EQ(slash(), (tmp / "Glyphreel").string() + "/");
  EXPECT_FALSE(fs::exists(tmp / "Glyphreel"));
}

TEST_F(CheckFolder, AnExistingWorkFolderFiresYes) {
  fs::create_directories(tmp / "Glyphreel");
  EXPECT_EQ(run_graph().current_state(), "Yes");
}

TEST_F(CheckFolder, WithoutTransitionsForItsEventsTheStateStays) {
  // checkfolder never finishes: a graph that only waits for "FINISHED" stays where it is.
  testing::load_scene_text(engine, R"({"objects": [{"name": "G", "components": [{"type": "StateGraph", "graph": {
      "states": [{"name": "Check", "actions": [{"type": "checkfolder"}], "transitions": {"FINISHED": "Next"}},
                 {"name": "Next"}]}}]}]})",
                           "check.json");
  engine.run(3);
  EXPECT_EQ(first_graph(*engine.find_object("G"))->current_state(), "Check");
}

}  // namespace
}  // namespace gr
