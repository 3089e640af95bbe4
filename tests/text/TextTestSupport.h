#pragma once
// An engine with the font and text types, a streaming-assets folder of the test's own and the
// bundle cache: what the font catalogue, the pre-cache and the styling actions need.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bundle/AssetBundleCache.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/graph/ActionRegistry.h"
#include "platform/graph/Board.h"
#include "platform/graph/StateGraph.h"
#include "platform/services/StreamingAssets.h"
#include "platform/ui/Text.h"
#include "support/BundleFixtures.h"
#include "support/TempFolder.h"
#include "text/FontRegistration.h"

namespace gr::testing {

struct TextWorld {
  TextWorld() {
    register_font_types();
    engine.install_service(std::make_unique<Board>());
    engine.install_service(std::make_unique<StreamingAssets>(streaming.path()));
    engine.install_service(std::make_unique<AssetBundleCache>());
  }
  TempFolder streaming;
  Engine engine;

  // Records every event sent to any graph while it lives.
  struct EventLog {
    EventLog() {
      id = StateGraph::observe_events([this](const StateGraph&, std::string_view e) { events.emplace_back(e); });
    }
    ~EventLog() { StateGraph::stop_observing(id); }
    std::uint64_t id;
    std::vector<std::string> events;
  };
};

}  // namespace gr::testing
