#pragma once
// A headless engine with the desktop platform (storage and settings in a fresh folder, the Java
// bridge with its stand-ins, the clipboard), the render services and the state board, and every type
// registered. Settings are written to a file of the fixture's own, never the user's.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "app/Registration.h"
#include "online/SystemClipboard.h"
#include "platform/engine/Engine.h"
#include "platform/graph/Board.h"
#include "platform/graph/StateGraph.h"
#include "platform/render/RenderServices.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/DesktopPlatform.h"
#include "support/SceneLoading.h"
#include "support/TempFolder.h"

namespace gr::testing {

struct OnlineFixture : ::testing::Test {
  static void SetUpTestSuite() { app::register_all_types(); }

  TempFolder folder;
  Engine engine;

  // `settings` is the JSON object of the settings file.
  explicit OnlineFixture(const std::string& settings = "{}") {
    const auto file = folder / "settings.json";
    std::ofstream(file) << settings;
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const Result<void> installed = install_desktop_platform(engine, DesktopPlatformOptions{(folder / "storage").string(), file});
    EXPECT_TRUE(installed.ok()) << installed.error();
    RenderServices::install(engine);
    engine.install_service(std::make_unique<Board>());
    SystemClipboard::replace_board(nullptr);  // a board of this test's bridge
  }
  ~OnlineFixture() override { SystemClipboard::replace_board(nullptr); }

  // Loads one object "G" whose state graph is `graph` (the JSON of a graph) and runs a frame.
  StateGraph& run_graph(const std::string& graph, int frames = 1) {
    testing::load_scene_text(engine, R"({"objects": [{"name": "G", "components": [{"type": "StateGraph", "graph": )" +
                                       graph + "}]}]}",
                             "graph.json");
    engine.run(frames);
    return *first_graph(*engine.find_object("G"));
  }
};

}  // namespace gr::testing
