#pragma once
// An engine with what the start-up components need: shared storage in a temporary folder, the
// stored settings, the configuration, the web client, the state board and the board types.
#include <memory>

#include "board/BoardRegistration.h"
#include "platform/engine/Engine.h"
#include "platform/graph/Board.h"
#include "platform/graph/StateGraph.h"
#include "platform/net/WebClient.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/AppConfig.h"
#include "platform/services/Storage.h"
#include "platform/storage/StoredSettings.h"
#include "support/TempFolder.h"

namespace gr::testing {

struct StartupFixture {
  StartupFixture() {
    register_board_types();
    Storage& storage = engine.install_service(std::make_unique<Storage>(folder.path()));
    const Result<void> prepared = storage.prepare();
    EXPECT_TRUE(prepared.ok()) << prepared.error();
    data_folder = storage.data_folder();
    config = &engine.install_service(std::make_unique<AppConfig>());
    settings = &engine.install_service(std::make_unique<StoredSettings>(StoredSettings::open(data_folder).value()));
    WebClientOptions options;
    options.low_speed_seconds = 1;
    options.connect_timeout_seconds = 2;
    WebClient::install(engine, options);
    engine.install_service(std::make_unique<Board>());
  }

  TempFolder folder;
  Engine engine;
  std::string data_folder;
  AppConfig* config = nullptr;
  StoredSettings* settings = nullptr;
};

}  // namespace gr::testing
