/*
 * Runs the thumbnailer and the getThumbnailGif action in a small scene on a real engine and checks
 * what reaches their graphs. The fixture loads the scene, records the events one graph receives,
 * and takes a first step so that both objects have started before a test body runs. A test then
 * starts a request, steps the engine while another thread works, and reads the graph's variables
 * and the recorded events. Several tests count frames exactly, because a path, its picture and the
 * closing event arrive in different frames.
 */
#include "media/creatThumb.h"

#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/graph/StateGraph.h"
#include "platform/java/JavaBridge.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/SceneLoader.h"
#include "recording/RecordingFixture.h"
#include "support/TestVideos.h"

namespace gr::testing {
namespace {

// An object named as the thumbnailer's receiver, with creatThumb and the graph it reports to, and
// an object whose graph runs getThumbnailGif with the shipped GIF picture.
constexpr const char* kScene = R"({
  "format": 1, "name": "thumbs",
  "assets": [{"name": "gifPicture", "type": "bytes", "file": "PICTURE"}],
  "objects": [
    {"name": "Thumbnails", "components": [
      {"type": "StateGraph", "graph": {"name": "list", "events": ["new", "failed"],
        "variables": {"pathpath": "string", "tex": "texture"},
        "states": [{"name": "Idle"}]}},
      {"type": "creatThumb", "fields": {"behavior": {"ref": "Thumbnails"}, "myByteConvert": "gifPicture"}}
    ]},
    {"name": "Gifs", "components": [
      {"type": "StateGraph", "graph": {"name": "gifs", "variables": {"picture": "texture"},
        "states": [{"name": "Show", "actions": [
          {"type": "getThumbnailGif", "inputUrl": {"ref": "Thumbnails"}, "thumbOut": {"var": "picture"}}]}]}}
    ]}
  ]
})";

// Both pointers are borrowed from the scene's objects, so they hold only while the fixture's
// engine keeps those objects.
struct CreatThumbTest : RecordingFixture {
  creatThumb* thumbs = nullptr;
  StateGraph* graph = nullptr;
  std::vector<std::string> events;
  std::uint64_t observer = 0;

  CreatThumbTest() {
    std::string scene = kScene;
    // The search is case-sensitive, so it passes over "gifPicture" and replaces the seven letters
    // of the placeholder with the real path.
    scene.replace(scene.find("PICTURE"), 7, std::string(GLYPHREEL_SOURCE_DIR) + "/assets/pictures/sun.png");
    SceneLoader::load_text(engine, scene, "thumbs.json");
    thumbs = engine.find_first_of_type<creatThumb>();
    graph = engine.find_object("Thumbnails")->get_component<StateGraph>();
    // The observer hears all graphs, the one on "Gifs" included, so the pointer comparison keeps
    // only what the thumbnailer's graph receives. It captures this, which is why the destructor
    // has to unregister it.
    observer = StateGraph::observe_events([this](const StateGraph& g, std::string_view e) {
      if (&g == graph) events.emplace_back(e);
    });
    engine.step();  // start: the thumbnailer object is made
  }
  ~CreatThumbTest() override { StateGraph::stop_observing(observer); }

  // Steps until the graph heard `event` (the thumbnailer works on its own thread meanwhile).
  bool step_until_event(const std::string& event, int limit = 3000) {
    // An event already recorded returns without a step. Otherwise 3000 rounds of 300 µs allow the
    // worker at least 0.9 s.
    for (int i = 0; i < limit; ++i) {
      if (std::find(events.begin(), events.end(), event) != events.end()) return true;
      engine.step();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    return false;
  }
  std::string pathpath() { return graph->get_string("pathpath")->as_string(); }
  // The cast gives null while the variable holds no texture, which the tests use as "not set yet".
  TexturePtr tex() { return std::dynamic_pointer_cast<Texture>(graph->get_texture("tex")->value().as_asset()); }
};

TEST_F(CreatThumbTest, AVideoGetsItsPathAtOnceAndItsPictureTwoFramesLater) {
  const auto video = write_test_video(storage.path(), 64, 36, 3, {{40, 180, 90}});
  thumbs->start_get_thumb(video.string());
  ASSERT_TRUE(step_until_event("new"));
  EXPECT_TRUE(thumbs->succeeded);
  EXPECT_EQ(pathpath(), video.string());
  const TexturePtr picture = tex();
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), 64);
  EXPECT_EQ(picture->height(), 36);
  // The middle of a 64 × 36 picture. A green value from 170 to 190 passes, which leaves room for
  // colour loss in the video.
  const Rgba8 centre = picture->pixels().at(32, 18);
  EXPECT_NEAR(centre.g, 180, 10);
  // The PNG went through a temporary name into the thumbnail folder; nothing else is left there.
  const auto folder = std::filesystem::path(data_folder()) / "thumbs";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  // The video's whole file name, extension included, gets ".png" added. Comparing the full list
  // means a leftover temporary file fails the test too.
  EXPECT_EQ(names, std::vector<std::string>{video.filename().string() + ".png"});
}

TEST_F(CreatThumbTest, TheReportSetsPathpathBeforeNewAndTexOnlyTwoFramesLater) {
  const auto video = write_test_video(storage.path(), 64, 36, 3);
  thumbs->start_get_thumb(video.string());
  // The loop must stop in the very frame the path appears, because the checks below count on from
  // it: the next frame still has no texture, and the one after brings both the texture and "new".
  for (int i = 0; i < 3000 && pathpath().empty(); ++i) {
    engine.step();
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  }
  ASSERT_EQ(pathpath(), video.string());  // the frame the report arrived in
  EXPECT_FALSE(tex());
  EXPECT_TRUE(events.empty());
  engine.step();
  EXPECT_FALSE(tex());
  engine.step();
  EXPECT_TRUE(tex());
  EXPECT_EQ(events, std::vector<std::string>{"new"});
}

TEST_F(CreatThumbTest, AnyReportButOneIsAFailure) {
  for (const std::string report : {"", "0", "cannot read the video", "11"}) {
    events.clear();
    // Set to true first, so that a false afterwards can only come from this call.
    thumbs->succeeded = true;
    // Called directly and without a step, so the event must be sent within the call. "11" shows
    // that the whole report is compared, not just its first character.
    thumbs->pick_method(report);
    EXPECT_FALSE(thumbs->succeeded) << report;
    EXPECT_EQ(events, std::vector<std::string>{"failed"}) << report;
  }
}

TEST_F(CreatThumbTest, AFileThatIsNoVideoReportsAFailureThatReachesTheGraph) {
  const std::string text = storage.str() + "/notes.mp4";
  // The file exists, unlike in the missing-file test, so the request goes through and the failure
  // comes back as a report.
  write_bytes(text, "not a video\n");
  thumbs->start_get_thumb(text);
  ASSERT_TRUE(step_until_event("failed"));
  EXPECT_FALSE(thumbs->succeeded);
}

TEST_F(CreatThumbTest, AMissingFileAsksNothingAndSendsNothing) {
  // Counted before the request, so that only calls made because of it would change the number.
  const std::size_t calls = JavaBridge::current().journal().entries().size();
  thumbs->start_get_thumb(storage.str() + "/gone.mp4");
  // Twenty frames give a late report the chance to show up.
  for (int i = 0; i < 20; ++i) engine.step();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(JavaBridge::current().journal().entries().size(), calls);
}

TEST_F(CreatThumbTest, TwoRequestsBeforeAReportApplyItToTheSecondPath) {
  std::filesystem::create_directories(storage.path() / "a");
  std::filesystem::create_directories(storage.path() / "b");
  const auto first = write_test_video(storage.path() / "a", 64, 36, 2);
  const auto second = write_test_video(storage.path() / "b", 64, 36, 2);
  thumbs->start_get_thumb(first.string());
  // No frame runs between the two requests, so the second path is in place before a report is
  // handled.
  thumbs->start_get_thumb(second.string());
  ASSERT_TRUE(step_until_event("new"));
  EXPECT_EQ(pathpath(), second.string());
}

TEST_F(CreatThumbTest, GetThumbnailGifFillsItsTextureTwoFramesAfterEnteringAndFiresNothing) {
  StateGraph* gifs = engine.find_object("Gifs")->get_component<StateGraph>();
  auto picture = [&] { return std::dynamic_pointer_cast<Texture2D>(gifs->get_texture("picture")->value().as_asset()); };
  // The graph entered its state in the fixture's first frame.
  EXPECT_FALSE(picture());
  // Counting the fixture's step as frame one, the texture is still missing in frame two and
  // present in frame three.
  engine.step();
  EXPECT_FALSE(picture());
  engine.step();
  ASSERT_TRUE(picture());
  EXPECT_GT(picture()->width(), 1);  // the picture's own size
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace gr::testing
