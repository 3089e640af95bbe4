/*
 * Runs two state graph actions, one loading a picture from the gallery picker and one turning a
 * web address into a sprite, and reads the outcome from the state the graph ends in. A test
 * prepares the picker or a loopback server, loads a scene whose graph holds the action, then steps
 * the engine while background jobs or transfers deliver their results. The shared fixture owns the
 * engine setup, the graph pointer and the observed events. Gallery picks must be queued before the
 * scene is loaded, because its action sits in the graph's first state; the sprite graph waits in
 * "Idle" for an event instead.
 */
#include <gtest/gtest.h>

#include "PictureFixtures.h"
#include "platform/engine/BackgroundJobs.h"
#include "platform/engine/Log.h"
#include "platform/graph/StateGraph.h"
#include "platform/net/WebClient.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/SceneLoader.h"
#include "platform/services/GalleryPicker.h"
#include "recording/RecordingFixture.h"
#include "support/LoopbackServer.h"
#include "support/SceneLoading.h"
#include "support/StepUntil.h"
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

// "Idle" holds the action back until the address is set and "go" is sent. "Finished" is reached
// only through FINISHED, which tells an action that ended without an event from one that reported
// done or error. "retry" serves twice: from "Error" it allows another fetch, and from "Run" it
// leaves the state while the action is still at work.
constexpr const char* kSpriteScene = R"({
  "format": 1, "name": "sprite",
  "objects": [{"name": "Flow", "components": [
    {"type": "StateGraph", "graph": {"name": "sprite", "events": ["go", "done", "error", "retry"],
      "variables": {"address": "string", "sprite": "object", "why": "string"},
      "states": [
        {"name": "Idle", "transitions": {"go": "Run"}},
        {"name": "Run", "actions": [{"type": "WWWSprite", "url": {"var": "address"}, "storeSprite": {"var": "sprite"},
          "errorString": {"var": "why"}, "isDone": "done", "isError": "error"}],
         "transitions": {"done": "Done", "error": "Error", "FINISHED": "Finished", "retry": "Idle"}},
        {"name": "Done"}, {"name": "Error", "transitions": {"retry": "Idle"}}, {"name": "Finished"}]}}]}]
})";

struct ImportFixture : RecordingFixture {
  // Points into the loaded scene, so it dangles once the graph's object is destroyed and until the
  // next load sets it again.
  StateGraph* graph = nullptr;
  std::vector<std::string> events;
  std::uint64_t observer = 0;
  // Installed while the fixture is built, so a test can queue picks and set the permission before
  // it loads a scene.
  GalleryPicker& picker = engine.install_service(std::make_unique<GalleryPicker>(engine, storage.path()));

  // Each call registers a new observer and overwrites the id of the last one. A test that loads
  // more than once must call stop_observing before the next load, as the destructor removes only
  // the latest. The collected events are not cleared either.
  void load(const char* scene) {
    WebClient::install(engine);
    testing::load_scene_text(engine, scene, "import.json");
    graph = engine.find_object("Flow")->get_component<StateGraph>();
    // The observer is told of events from other graphs too, so it keeps only those of the graph
    // under test. It is registered after the scene is loaded, and events sent during loading would
    // not be recorded.
    observer = StateGraph::observe_events([this](const StateGraph& g, std::string_view e) {
      if (&g == graph) events.emplace_back(e);
    });
  }
  // The callback captures this fixture, so it has to go before the fixture does.
  ~ImportFixture() override { StateGraph::stop_observing(observer); }

  // Steps a fixed number of frames, for tests that expect nothing to happen and so have no
  // condition to wait for. The short sleep gives worker threads time to run.
  void run_frames(int frames) {
    for (int i = 0; i < frames; ++i) {
      engine.step();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  // Steps until no background job has run for five frames in a row (each loading step done).
  void settle() {
    // One idle frame is not enough, since the result of a finished job may start the next one a
    // frame later. A running job sets the count back to 0, so after three quiet frames and one
    // busy frame five more are needed. The limit of 10000 steps ends the loop if a job never
    // finishes.
    for (int i = 0, quiet = 0; i < 10000 && quiet < 5; ++i) {
      engine.step();
      quiet = engine.background_jobs().running() == 0 ? quiet + 1 : 0;
      if (quiet == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  std::string state() { return std::string(graph->current_state()); }
  // Null both when the variable holds no asset and when the asset is not a Texture2D, so tests can
  // use it to check that nothing was stored.
  Texture2DPtr picture() { return std::dynamic_pointer_cast<Texture2D>(graph->get_texture("picture")->value().as_asset()); }
  std::string png(const std::string& name, int w, int h) {
    const auto file = storage.path() / name;
    // A failed write marks the test as failed but still returns the path, so the load that follows
    // may report a second failure from the same cause.
    EXPECT_TRUE(ImageCodec::write_png(Bitmap(w, h, Rgba8{10, 200, 30, 255}), file).ok());
    return file.string();
  }
};

using GetImageFromGalleryTest = ImportFixture;

TEST_F(GetImageFromGalleryTest, APickedPictureBecomesTheTextureAndLoadedFires) {
  const std::string file = png("photo.png", 30, 20);
  // The pick and the log capture both come before the load, because the action starts with the
  // scene and would otherwise find no pick or log its lines unseen.
  picker.queue_pick(file);
  LogCapture log;
  load(kGalleryScene);
  auto loaded = [&] { return state() == "Loaded"; };
  ASSERT_TRUE(step_until(engine, loaded));
  ASSERT_TRUE(picture());
  EXPECT_EQ(picture()->width(), 30);
  EXPECT_EQ(picture()->height(), 20);
  // The picture has a single colour, so one pixel is enough to show that the channels arrive in
  // the right order.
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
  // Queues a pick without a path, as when the user closes the picker.
  bool cancel;
  const char* state;  // where the graph is afterwards
  // An empty string means there is no line to look for.
  const char* log;    // a line that must be in the log
};

// ImportFixture already brings the test base class, so only the parameter interface is added.
class GalleryOutcomeTest : public ImportFixture, public ::testing::WithParamInterface<Outcome> {};

TEST_P(GalleryOutcomeTest, EndsWhereThePartSays) {
  const Outcome& o = GetParam();
  picker.set_permission(o.permission);
  if (o.cancel) picker.queue_pick(std::nullopt);
  LogCapture log;
  load(kGalleryScene);
  // The variable exists only once the scene is loaded, and it has to be set before the first
  // frame, when the action reads it.
  graph->get_bool("audioOnly")->set(o.audio_only);
  // "Run" is also the state the graph starts in, so a case that expects it means something only
  // after frames in which the graph could have left it.
  run_frames(10);
  EXPECT_EQ(state(), o.state);
  if (*o.log) {
    EXPECT_TRUE(log.contains(o.log)) << o.log;
  }
  EXPECT_FALSE(picture());
  // A pick is queued in this case, yet the journal must stay empty: the action does not open the
  // picker for audio.
  if (o.audio_only) {
    EXPECT_TRUE(picker.journal().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GalleryOutcomeTest,
    ::testing::Values(Outcome{"Cancelled", std::nullopt, false, true, "Failed", "Image path: null"},
                      Outcome{"Denied", GalleryPermission::Denied, false, false, "Run", "Permission result: Denied"},
                      Outcome{"ShouldAsk", GalleryPermission::ShouldAsk, false, false, "Run",
                              "Permission result: ShouldAsk"},
                      Outcome{"AudioOnly", std::nullopt, true, true, "Run", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be read ends the loader with an error naming it and no event.
TEST_F(GetImageFromGalleryTest, AFileThatCannotBeReadEndsTheLoaderWithAnErrorNamingItAndNoEvent) {
  struct Case {
    const char* name;
    std::string path;
    const char* says;
  };
  // The first path does not exist; the second exists but is the storage folder itself, so the two
  // fail at different points and with different reasons.
  const Case cases[] = {
      {"missing file", (storage.path() / "gone.png").string(), "cannot open the picture"},
      {"folder", storage.str(), "not a picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    picker.queue_pick(c.path);
    // Made anew in each round, so the single error counted below belongs to this case alone.
    LogCapture log;
    load(kGalleryScene);
    settle();
    EXPECT_EQ(state(), "Run");
    // The list runs on through the rounds, so it must still be empty after the second one.
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(picture());
    const auto errors = log.texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("GetImageFromGallery cannot load the picked picture: " + c.path), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
    // The old object has to be gone before the next round, or the lookup of "Flow" could find it
    // instead of the new one. The step lets the destruction take effect, and the observer is
    // removed before load overwrites its id.
    engine.destroy(graph->game_object());
    engine.step();
    StateGraph::stop_observing(observer);
  }
}

// The Part fires `loaded` with whatever the decoder left in the texture; a placeholder reported as
// the user's picture is a failure reported as success, so such bytes fire `failed` instead, with
// the reason in the log.
TEST_F(GetImageFromGalleryTest, BytesThatAreNoPictureFireFailedWithAnErrorNamingTheFile) {
  struct Case {
    const char* name;
    std::string path;
    const char* says;
  };
  auto file_with = [&](const char* name, const std::string& bytes) {
    write_bytes(storage.path() / name, bytes);
    return (storage.path() / name).string();
  };
  // The cases fail at different depths: no bytes at all, bytes of no known format, a PNG that
  // stops after a third, a size of 400 million pixels, which at four bytes each would need 1.6 GB,
  // and a JPEG that ends right after its opening bytes. Each must give its own reason.
  const Case cases[] = {
      {"zero bytes", file_with("empty.png", ""), "no picture data (0 bytes)"},
      {"text named .png", file_with("notes.png", "shopping list: milk, eggs\n"), "not a PNG or JPEG picture"},
      {"truncated PNG", file_with("cut.png", large_png().substr(0, large_png().size() / 3)), "truncated or corrupt"},
      {"over the size limit", file_with("huge.png", png_claiming(20000, 20000)), "too large"},
      {"three bytes of JPEG", file_with("cut.jpg", "\xFF\xD8\xFF"), "the file is truncated or damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    picker.queue_pick(c.path);
    LogCapture log;
    load(kGalleryScene);
    settle();
    EXPECT_EQ(state(), "Failed");  // through `failed`; `loaded` leads to "Loaded"
    EXPECT_FALSE(picture());
    const auto errors = log.texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("GetImageFromGallery cannot load the picked picture: " + c.path), std::string::npos)
        << errors[0];
    EXPECT_NE(errors[0].find(c.says), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0].find("too large: empty"), std::string::npos) << errors[0];
    engine.destroy(graph->game_object());
    engine.step();
    StateGraph::stop_observing(observer);
  }
}

TEST_F(GetImageFromGalleryTest, AnObjectDestroyedWhileItsPictureLoadsDropsTheResult) {
  const std::string file = (storage.path() / "big.png").string();
  write_bytes(file, large_png());
  picker.queue_pick(file);
  LogCapture log;
  load(kGalleryScene);
  // Held by its own pointer because the graph is destroyed before the value is read; going through
  // the graph afterwards would touch a dead object.
  const VariablePtr picture = graph->get_texture("picture");
  // The object must be destroyed while the job runs. The large picture keeps the job busy long
  // enough for a frame to see it.
  auto loading = [&] { return engine.background_jobs().running() > 0; };
  ASSERT_TRUE(step_until(engine, loading));
  engine.destroy(graph->game_object());
  engine.step();
  // The order matters: the step carries out the destruction, the wait lets the job finish with
  // nobody left to receive its result, and the frames after it give a late result the chance to be
  // delivered.
  engine.background_jobs().wait_all();
  run_frames(5);
  EXPECT_FALSE(picture->value().as_asset());
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(log.texts(LogLevel::Error).empty());
}

TEST_F(GetImageFromGalleryTest, AnEmptyPathIsAPathTheLoaderFailsToReadWithoutAnEvent) {
  // An empty string is still a pick, unlike std::nullopt, which counts as cancelled and fires
  // "failed".
  picker.queue_pick(std::string());
  LogCapture log;
  load(kGalleryScene);
  settle();  // the read runs as a background job
  EXPECT_EQ(state(), "Run");
  EXPECT_TRUE(events.empty());
  ASSERT_EQ(log.texts(LogLevel::Error).size(), 1u);
  EXPECT_NE(log.texts(LogLevel::Error)[0].find("the gallery picker gave an empty path"), std::string::npos);
}

// The routes are set before the server starts, and the constructor leaves the graph in "Idle", so
// a test only has to call fetch.
struct WWWSpriteTest : ImportFixture {
  LoopbackServer server;
  WWWSpriteTest() {
    const std::string picture = [] {
      auto bytes = ImageCodec::encode_png(Bitmap(16, 8, Rgba8{200, 10, 10, 255})).value();
      return std::string(bytes.begin(), bytes.end());
    }();
    // The handler runs on a server thread after the constructor has returned, so it holds its own
    // copy of the bytes.
    server.routes().Get("/sun.png", [picture](const httplib::Request&, httplib::Response& r) {
      r.set_content(picture, "image/png");
    });
    server.routes().Get("/page", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("<html>hello</html>", "text/html");
    });
    server.routes().Get("/missing.png", [](const httplib::Request&, httplib::Response& r) {
      r.status = 404;
      r.set_content("no such picture", "text/plain");
    });
    server.routes().Get("/empty.png", [](const httplib::Request&, httplib::Response& r) { r.set_content("", "image/png"); });
    server.routes().Get("/cut.png", [](const httplib::Request&, httplib::Response& r) {
      // The last 20 bytes are the closing 12-byte IEND chunk and 8 bytes of the chunk before it,
      // so the header is whole and the failure shows only while decoding.
      r.set_content(small_png().substr(0, small_png().size() - 20), "image/png");
    });
    server.routes().Get("/slow.png", [](const httplib::Request&, httplib::Response& r) {
      // Long enough for a test to leave the state in the middle of the transfer and to tell a
      // cancelled download from one that was answered.
      std::this_thread::sleep_for(std::chrono::seconds(2));
      r.set_content("late", "text/plain");
    });
    server.routes().Get("/large.png", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(large_png(), "image/png");
    });
    server.start();
    load(kSpriteScene);
    engine.step();
  }
  void fetch(const std::string& address) {
    // The address goes in first, because the action reads it when "go" brings the graph into
    // "Run".
    graph->get_string("address")->set(address);
    graph->send_event("go");
  }
  // "Idle" counts as settled as well, so the answer means something only after fetch has moved the
  // graph on.
  bool settled() { return state() != "Run"; }
};

TEST_F(WWWSpriteTest, APictureBecomesASpriteOverTheWholeTextureWithItsPivotBottomLeft) {
  fetch(server.url("/sun.png"));
  auto over = [&] { return settled(); };
  ASSERT_TRUE(step_until(engine, over));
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

// An HTTP error reply is a reply (only transport failures are failures): its body is no picture.
TEST_F(WWWSpriteTest, AReplyThatIsNoPictureIsAnErrorWithTheReasonInTheLog) {
  const std::pair<const char*, const char*> cases[] = {{"/page", "not a PNG or JPEG picture"},
                                                       {"/missing.png", "not a PNG or JPEG picture"},
                                                       {"/empty.png", "no picture data (0 bytes)"},
                                                       {"/cut.png", "truncated or corrupt"}};
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    LogCapture log;
    // Emptied in each round, so the message checked below cannot be left over from the case
    // before.
    graph->get_string("why")->set(std::string());
    fetch(server.url(path));
    auto over = [&] { return settled(); };
    ASSERT_TRUE(step_until(engine, over));
    EXPECT_EQ(state(), "Error");
    // The graph gets the same text in all four cases; only the warning in the log tells them
    // apart.
    EXPECT_EQ(graph->get_string("why")->as_string(), "Data is not a Texture");
    EXPECT_FALSE(graph->variable("sprite", VariableKind::EngineObject)->value().as_asset());
    EXPECT_TRUE(log.contains(LogLevel::Warning, reason));
    // "Error" has no transition for "go", so without the way back to "Idle" the next fetch would
    // do nothing and the old state would pass for a new result.
    graph->send_event("retry");
    engine.step();
  }
}

TEST_F(WWWSpriteTest, AnObjectDestroyedWhileItsPictureDecodesDropsTheResult) {
  // Fetched before the object is destroyed, so that the value can still be read afterwards.
  const VariablePtr sprite = graph->variable("sprite", VariableKind::EngineObject);
  fetch(server.url("/large.png"));
  auto decoding = [&] { return engine.background_jobs().running() > 0; };
  // A fetch passes through the download first; waiting for a background job makes sure the object
  // goes while its picture is being worked on.
  ASSERT_TRUE(step_until(engine, decoding));
  LogCapture log;
  engine.destroy(graph->game_object());
  engine.step();
  engine.background_jobs().wait_all();
  run_frames(5);
  EXPECT_FALSE(sprite->value().as_asset());
  EXPECT_TRUE(log.texts(LogLevel::Error).empty());
}

TEST_F(WWWSpriteTest, LeavingTheStateWhileTheDownloadRunsCancelsIt) {
  WebClient& client = engine.service<WebClient>();
  fetch(server.url("/slow.png"));
  // Leaving before the transfer is under way would test nothing, as there would be no download to
  // cancel.
  auto sent = [&] { return client.active_transfers() == 1; };
  ASSERT_TRUE(step_until(engine, sent));
  graph->send_event("retry");
  const auto left = std::chrono::steady_clock::now();
  auto let_go = [&] { return client.active_transfers() == 0; };
  ASSERT_TRUE(step_until(engine, let_go));
  // The reply takes 2 s, so a transfer gone within 1 s was cancelled and did not simply end.
  EXPECT_LT(std::chrono::steady_clock::now() - left, std::chrono::seconds(1));  // well before the reply
  EXPECT_EQ(state(), "Idle");
}

TEST_F(WWWSpriteTest, NoConnectionPutsTheTransportErrorInErrorString) {
  // The port is noted before the server stops, and the address is then put together by hand. With
  // nothing listening there, the request fails in the transport and gets no HTTP reply at all.
  const int port = server.port();
  server.routes().stop();
  fetch("http://127.0.0.1:" + std::to_string(port) + "/sun.png");
  auto over = [&] { return settled(); };
  ASSERT_TRUE(step_until(engine, over));
  EXPECT_EQ(state(), "Error");
  // The wording of a transport error can differ between systems, so the test asks only that there
  // is one.
  EXPECT_FALSE(graph->get_string("why")->as_string().empty());
}

TEST_F(WWWSpriteTest, AnEmptyUrlFinishesAtOnceWithoutAnEvent) {
  fetch("");
  engine.step();
  EXPECT_EQ(state(), "Finished");
  // The list is searched for the two outcomes and not expected to be empty, since other events
  // such as "go" may be in it.
  EXPECT_TRUE(std::find(events.begin(), events.end(), "done") == events.end());
  EXPECT_TRUE(std::find(events.begin(), events.end(), "error") == events.end());
}

}  // namespace
}  // namespace gr::testing
