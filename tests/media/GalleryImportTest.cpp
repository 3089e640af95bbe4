#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/graph/StateGraph.h"
#include "platform/net/LoopbackServer.h"
#include "platform/net/WebClient.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/GalleryPicker.h"
#include "recording/RecordingFixture.h"
#include "support/TestVideos.h"

namespace gr::testing {
namespace {

// One graph a scene: the action under test in "Run", its outcomes as states.
constexpr const char* kGalleryScene = R"({
  "format": 1, "name": "gallery",
  "objects": [{"name": "Flow", "components": [
    {"type": "StateGraph", "graph": {"name": "gallery", "events": ["loaded", "failed"],
      "variables": {"picture": "texture", "audio": "object", "audioOnly": "bool"},
      "states": [
        {"name": "Run", "actions": [{"type": "GetImageFromGallery", "LoadedTexture": {"var": "picture"},
          "pickedAudio": {"var": "audio"}, "loaded": "loaded", "failed": "failed", "isAudio": {"var": "audioOnly"}}],
         "transitions": {"loaded": "Loaded", "failed": "Failed"}},
        {"name": "Loaded"}, {"name": "Failed"}]}}]}]
})";

constexpr const char* kSpriteScene = R"({
  "format": 1, "name": "sprite",
  "objects": [{"name": "Flow", "components": [
    {"type": "StateGraph", "graph": {"name": "sprite", "events": ["go", "done", "error"],
      "variables": {"address": "string", "sprite": "object", "why": "string"},
      "states": [
        {"name": "Idle", "transitions": {"go": "Run"}},
        {"name": "Run", "actions": [{"type": "WWWSprite", "url": {"var": "address"}, "storeSprite": {"var": "sprite"},
          "errorString": {"var": "why"}, "isDone": "done", "isError": "error"}],
         "transitions": {"done": "Done", "error": "Error", "FINISHED": "Finished"}},
        {"name": "Done"}, {"name": "Error"}, {"name": "Finished"}]}}]}]
})";

struct ImportFixture : RecordingFixture {
  StateGraph* graph = nullptr;
  std::vector<std::string> events;
  std::uint64_t observer = 0;
  GalleryPicker& picker = engine.install_service(std::make_unique<GalleryPicker>(engine, storage.path()));

  void load(const char* scene) {
    WebClient::install(engine);
    SceneLoader::load_text(engine, scene, "import.json");
    graph = engine.find_object("Flow")->get_component<StateGraph>();
    observer = StateGraph::observe_events([this](const StateGraph& g, std::string_view e) {
      if (&g == graph) events.emplace_back(e);
    });
  }
  ~ImportFixture() override { StateGraph::stop_observing(observer); }

  void run_frames(int frames) {
    for (int i = 0; i < frames; ++i) {
      engine.step();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  bool step_until(const std::function<bool()>& done, int limit = 3000) {
    for (int i = 0; i < limit && !done(); ++i) {
      engine.step();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return done();
  }
  std::string state() { return std::string(graph->current_state()); }
  Texture2DPtr picture() { return std::dynamic_pointer_cast<Texture2D>(graph->get_texture("picture")->value().as_asset()); }
  std::string png(const std::string& name, int w, int h) {
    const auto file = storage.path() / name;
    ImageCodec::write_png(Bitmap(w, h, Rgba8{10, 200, 30, 255}), file);
    return file.string();
  }
};

using GetImageFromGalleryTest = ImportFixture;

TEST_F(GetImageFromGalleryTest, APickedPictureBecomesTheTextureAndLoadedFires) {
  const std::string file = png("photo.png", 30, 20);
  picker.queue_pick(file);
  LogCapture log;
  load(kGalleryScene);
  auto loaded = [&] { return state() == "Loaded"; };
  ASSERT_TRUE(step_until(loaded));
  ASSERT_TRUE(picture());
  EXPECT_EQ(picture()->width(), 30);
  EXPECT_EQ(picture()->height(), 20);
  EXPECT_EQ(picture()->get_pixel(5, 5), (Rgba8{10, 200, 30, 255}));
  EXPECT_EQ(picture()->wrap_mode, WrapMode::Clamp);
  ASSERT_EQ(picker.journal().size(), 1u);
  EXPECT_EQ(picker.journal()[0].title, "Select your image");
  EXPECT_EQ(picker.journal()[0].mime_type, "image/*");
  EXPECT_EQ(picker.journal()[0].max_size, 1920);
  EXPECT_TRUE(log.contains("Permission result: Granted"));
  EXPECT_TRUE(log.contains("Image path: " + file));
}

struct Outcome {
  const char* name;
  std::optional<GalleryPermission> permission;
  bool audio_only;
  bool cancel;
  const char* state;  // where the graph is afterwards
  const char* log;    // a line that must be in the log
};

class GalleryOutcomeTest : public ImportFixture, public ::testing::WithParamInterface<Outcome> {};

TEST_P(GalleryOutcomeTest, EndsWhereThePartSays) {
  const Outcome& o = GetParam();
  picker.set_permission(o.permission);
  if (o.cancel) picker.queue_pick(std::nullopt);
  LogCapture log;
  load(kGalleryScene);
  graph->get_bool("audioOnly")->set(o.audio_only);
  run_frames(10);
  EXPECT_EQ(state(), o.state);
  if (*o.log) EXPECT_TRUE(log.contains(o.log)) << o.log;
  EXPECT_FALSE(picture());
  if (o.audio_only) EXPECT_TRUE(picker.journal().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GalleryOutcomeTest,
    ::testing::Values(Outcome{"Cancelled", std::nullopt, false, true, "Failed", "Image path: null"},
                      Outcome{"Denied", GalleryPermission::Denied, false, false, "Run", "Permission result: Denied"},
                      Outcome{"ShouldAsk", GalleryPermission::ShouldAsk, false, false, "Run",
                              "Permission result: ShouldAsk"},
                      Outcome{"AudioOnly", std::nullopt, true, true, "Run", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GetImageFromGalleryTest, BytesThatAreNoPictureStillGiveLoadedWithTheFallbackPicture) {
  const std::string file = (storage.path() / "notes.png").string();
  write_bytes(file, "not a picture\n");
  picker.queue_pick(file);
  LogCapture log;
  load(kGalleryScene);
  auto loaded = [&] { return state() == "Loaded"; };
  ASSERT_TRUE(step_until(loaded));
  ASSERT_TRUE(picture());
  EXPECT_EQ(picture()->pixels(), Texture2D::fallback_bitmap());
  EXPECT_FALSE(log.texts(LogLevel::Warning).empty());
}

TEST_F(GetImageFromGalleryTest, AnEmptyPathIsAPathTheLoaderFailsToReadWithoutAnEvent) {
  picker.queue_pick(std::string());
  LogCapture log;
  load(kGalleryScene);
  run_frames(10);
  EXPECT_EQ(state(), "Run");
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(log.texts(LogLevel::Error).size(), 1u);
}

struct WWWSpriteTest : ImportFixture {
  LoopbackServer server;
  WWWSpriteTest() {
    const std::string picture = [] {
      auto bytes = ImageCodec::encode_png(Bitmap(16, 8, Rgba8{200, 10, 10, 255}));
      return std::string(bytes.begin(), bytes.end());
    }();
    server.routes().Get("/sun.png", [picture](const httplib::Request&, httplib::Response& r) {
      r.set_content(picture, "image/png");
    });
    server.routes().Get("/page", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("<html>hello</html>", "text/html");
    });
    server.start();
    load(kSpriteScene);
    engine.step();
  }
  void fetch(const std::string& address) {
    graph->get_string("address")->set(address);
    graph->send_event("go");
  }
  bool settled() { return state() != "Run"; }
};

TEST_F(WWWSpriteTest, APictureBecomesASpriteOverTheWholeTextureWithItsPivotBottomLeft) {
  fetch(server.url("/sun.png"));
  auto over = [&] { return settled(); };
  ASSERT_TRUE(step_until(over));
  EXPECT_EQ(state(), "Done");
  auto sprite = std::dynamic_pointer_cast<Sprite>(graph->variable("sprite", VariableKind::EngineObject)->value().as_asset());
  ASSERT_TRUE(sprite);
  EXPECT_EQ(sprite->texture()->width(), 16);
  EXPECT_EQ(sprite->texture()->height(), 8);
  EXPECT_EQ(sprite->rect().width, 16);
  EXPECT_EQ(sprite->rect().height, 8);
  EXPECT_EQ(sprite->pivot().x, 0);
  EXPECT_EQ(sprite->pivot().y, 0);
  EXPECT_FLOAT_EQ(sprite->pixels_per_unit(), Sprite::kDefaultPixelsPerUnit);
  EXPECT_EQ(graph->get_string("why")->as_string(), "");
}

TEST_F(WWWSpriteTest, AReplyThatIsNoPictureIsAnError) {
  fetch(server.url("/page"));
  auto over = [&] { return settled(); };
  ASSERT_TRUE(step_until(over));
  EXPECT_EQ(state(), "Error");
  EXPECT_EQ(graph->get_string("why")->as_string(), "Data is not a Texture");
}

TEST_F(WWWSpriteTest, NoConnectionPutsTheTransportErrorInErrorString) {
  const int port = server.port();
  server.routes().stop();
  fetch("http://127.0.0.1:" + std::to_string(port) + "/sun.png");
  auto over = [&] { return settled(); };
  ASSERT_TRUE(step_until(over));
  EXPECT_EQ(state(), "Error");
  EXPECT_FALSE(graph->get_string("why")->as_string().empty());
}

TEST_F(WWWSpriteTest, AnEmptyUrlFinishesAtOnceWithoutAnEvent) {
  fetch("");
  engine.step();
  EXPECT_EQ(state(), "Finished");
  EXPECT_TRUE(std::find(events.begin(), events.end(), "done") == events.end());
  EXPECT_TRUE(std::find(events.begin(), events.end(), "error") == events.end());
}

}  // namespace
}  // namespace gr::testing
