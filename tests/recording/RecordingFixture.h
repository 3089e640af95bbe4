#pragma once
// A headless engine with the platform services a recording needs: shared storage in a fresh
// temporary folder, the Java bridge with its desktop stand-ins, the render services, the board
// variables the recording side reads, and the recording and media types registered.
#include <gtest/gtest.h>

#include <regex>

#include "app/Registration.h"
#include "media/myView.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/graph/Board.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderServices.h"
#include "platform/services/DesktopPlatform.h"
#include "platform/services/Storage.h"
#include "platform/ui/UiServices.h"
#include "recording/Record.h"
#include "recording/Recorder.h"
#include "support/TempFolder.h"

namespace gr::testing {

struct RecordingFixture : ::testing::Test {
  static void SetUpTestSuite() { app::register_all_types(); }

  TempFolder storage;
  Engine engine;

  RecordingFixture() {
    const Result<void> installed = install_desktop_platform(engine, DesktopPlatformOptions{storage.str(), {}});
    EXPECT_TRUE(installed.ok()) << installed.error();
    Board& board = engine.install_service(std::make_unique<Board>());
    RenderServices::install(engine);
    UiServices::install(engine);
    install_animation_system(engine);
    board.variables().define("square", VariableKind::Bool);
    board.variables().define("screen", VariableKind::Float);
    board.variables().define("pp", VariableKind::String);
  }

  std::string data_folder() { return engine.service<Storage>().data_folder(); }
  void set_square(bool square) { engine.service<Board>().get_bool("square")->set(square); }
};

}  // namespace gr::testing
