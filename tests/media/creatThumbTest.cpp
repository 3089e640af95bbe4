/*
 * Runs the thumbnailer in a real engine on a small scene and checks what reaches the state graph
 * beside it. A request goes in through start_get_thumb, the picture is made on another thread, and
 * the answer comes back while the engine steps: first the path, then two frames later the texture
 * and the event. The tests therefore have to keep stepping and sleeping until something arrives,
 * and read the outcome from the graph's variables, the collected events, the log and the thumbnail
 * folder. The last test covers the graph action that shows a GIF picture, which follows the same
 * two-frame rhythm.
 */
#include "media/creatThumb.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/engine/Log.h"
#include "platform/engine/PublishFile.h"
#include "platform/graph/StateGraph.h"
#include "platform/java/JavaBridge.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/SceneLoader.h"
#include "recording/RecordingFixture.h"
#include "support/SceneLoading.h"
#include "support/StepUntil.h"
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

// Loads the scene and takes its first frame before a test body runs, so the thumbnailer is ready
// and the "Gifs" graph has already entered its state. The pointers are borrowed from the engine;
// the test that destroys the thumbnailer's object must not use them afterwards.
struct CreatThumbTest : RecordingFixture {
  creatThumb* thumbs = nullptr;
  StateGraph* graph = nullptr;
  std::vector<std::string> events;
  std::uint64_t observer = 0;

  CreatThumbTest() {
    std::string scene = kScene;
    // The search is case-sensitive, so it passes over "gifPicture" and finds the placeholder in
    // the "file" entry; 7 is the length of that placeholder. The path has to be in place before
    // the scene is loaded.
    scene.replace(scene.find("PICTURE"), 7, std::string(GLYPHREEL_SOURCE_DIR) + "/assets/pictures/sun.png");
    testing::load_scene_text(engine, scene, "thumbs.json");
    thumbs = engine.find_first_of_type<creatThumb>();
    graph = engine.find_object("Thumbnails")->get_component<StateGraph>();
    observer = StateGraph::observe_events([this](const StateGraph& g, std::string_view e) {
      // The observer is registered for the events of all graphs, so those of other graphs are
      // dropped here.
      if (&g == graph) events.emplace_back(e);
    });
    engine.step();  // start: the thumbnailer object is made
  }
  // The callback holds a pointer to this fixture, so it has to be removed before the fixture's
  // members go.
  ~CreatThumbTest() override { StateGraph::stop_observing(observer); }

  // Steps until the graph heard `event` (the thumbnailer works on its own thread meanwhile).
  bool step_until_event(const std::string& event) {
    // Looks through everything heard so far, not only what comes next. A test that waits for the
    // same event twice must clear the list in between, or the second wait ends at once.
    const auto heard = [&] { return std::find(events.begin(), events.end(), event) != events.end(); };
    return step_until(engine, heard);
  }
  // Frames and time enough for any thumbnail still being made to be reported.
  void settle_thumbnails() {
    // 40 frames with 5 ms of sleep each give the worker at least 200 ms of real time.
    for (int i = 0; i < 40; ++i) {
      engine.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  std::string pathpath() { return graph->get_string("pathpath")->as_string(); }
  // Null while the variable holds no texture, which is how the tests see that the picture has not
  // arrived yet.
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
  const Rgba8 centre = picture->pixels().at(32, 18);
  EXPECT_NEAR(centre.g, 180, 10);
  // The PNG went through a temporary name into the thumbnail folder; nothing else is left there.
  const auto folder = std::filesystem::path(data_folder()) / "thumbs";
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  ASSERT_EQ(names.size(), 1u);
  // A reverse search limited to position 0 is a prefix test: the name must begin with the video's
  // own file name and a dash.
  EXPECT_EQ(names[0].rfind(video.filename().string() + "-", 0), 0u) << names[0];
  // For a video called clip.mp4 this is 8 + 1 + 16 + 4 = 29 characters.
  EXPECT_EQ(names[0].size(), video.filename().string().size() + 1 + 16 + 4) << names[0];  // "-<16 hex>.png"
}

TEST_F(CreatThumbTest, TheReportSetsPathpathBeforeNewAndTexOnlyTwoFramesLater) {
  const auto video = write_test_video(storage.path(), 64, 36, 3);
  thumbs->start_get_thumb(video.string());
  // Stops in the very frame that sets the path, so that the frames after it can be counted one by
  // one. Waiting for "new" would already be two frames too late.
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
  // "11" is in the list to show that a report which merely begins like a good one does not count
  // as success.
  for (const std::string report : {"", "0", "cannot read the video", "11"}) {
    events.clear();
    // Set to true first, so the false checked below can only come from this report.
    thumbs->succeeded = true;
    // No frame is stepped before the checks: the failure event is sent within the call, without
    // the two-frame wait of a success.
    thumbs->pick_method(report);
    EXPECT_FALSE(thumbs->succeeded) << report;
    EXPECT_EQ(events, std::vector<std::string>{"failed"}) << report;
  }
}

TEST_F(CreatThumbTest, AFileThatIsNoVideoReportsAFailureThatReachesTheGraph) {
  const std::string text = storage.str() + "/notes.mp4";
  // The file exists, so the request is really made and fails in the worker, unlike a missing path,
  // which is dropped before anything is asked.
  write_bytes(text, "not a video\n");
  thumbs->start_get_thumb(text);
  ASSERT_TRUE(step_until_event("failed"));
  EXPECT_FALSE(thumbs->succeeded);
}

// A thumbnail that cannot be written (here its folder is a file) is a failure that reaches the
// graph and, with the reason, the log; nothing is left in the data folder.
TEST_F(CreatThumbTest, AThumbnailThatCannotBeWrittenIsAFailureTheLogExplains) {
  const auto video = write_test_video(storage.path(), 64, 36, 2, {{40, 180, 90}});
  write_bytes(data_folder() + "/thumbs", "a file where the thumbnails' folder goes");
  LogCapture log;
  thumbs->start_get_thumb(video.string());
  ASSERT_TRUE(step_until_event("failed"));
  EXPECT_FALSE(thumbs->succeeded);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "no thumbnail of " + video.string() + ": cannot write the PNG file"))
      << (log.texts(LogLevel::Warning).empty() ? "" : log.texts(LogLevel::Warning).front());
  for (const auto& entry : std::filesystem::directory_iterator(data_folder()))
    EXPECT_FALSE(is_publish_temporary(entry.path().filename().string())) << entry.path();
}

TEST_F(CreatThumbTest, AMissingFileAsksNothingAndSendsNothing) {
  // Loading the scene may already have left entries in the journal, so the count is compared with
  // this one and not with zero.
  const std::size_t calls = JavaBridge::current().journal().entries().size();
  thumbs->start_get_thumb(storage.str() + "/gone.mp4");
  for (int i = 0; i < 20; ++i) engine.step();
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(JavaBridge::current().journal().entries().size(), calls);
}

TEST_F(CreatThumbTest, TwoRequestsBeforeAReportApplyItToTheSecondPathWithTheSecondPicture) {
  std::filesystem::create_directories(storage.path() / "a");
  std::filesystem::create_directories(storage.path() / "b");
  // The two videos differ in size and colour, so the width of 48 and the red centre prove which
  // one the texture was made from.
  const auto first = write_test_video(storage.path() / "a", 64, 36, 2, {{40, 180, 90}});
  const auto second = write_test_video(storage.path() / "b", 48, 48, 2, {{200, 30, 30}});
  LogCapture log;
  thumbs->start_get_thumb(first.string());
  thumbs->start_get_thumb(second.string());
  ASSERT_TRUE(step_until_event("new"));
  EXPECT_EQ(pathpath(), second.string());
  ASSERT_TRUE(tex());
  EXPECT_EQ(tex()->width(), 48);
  EXPECT_NEAR(tex()->pixels().at(24, 24).r, 200, 10);
  // The first request gets no report of its own, then or later.
  settle_thumbnails();
  EXPECT_EQ(events, std::vector<std::string>{"new"});
  const std::vector<std::string> infos = log.texts(LogLevel::Info);
  // Counts whole log lines. The capture began before both requests, so a report for the first one
  // would show up as a second line.
  EXPECT_EQ(std::count(infos.begin(), infos.end(), "rrr 1"), 1);
}

TEST_F(CreatThumbTest, SameNamedVideosInTwoFoldersKeepThumbnailsOfTheirOwn) {
  const auto green = write_test_video(storage.path(), 64, 36, 2, {{40, 180, 90}});
  const auto red = write_test_video(storage.path(), 64, 36, 2, {{200, 30, 30}});
  for (const char* folder : {"a", "b"}) std::filesystem::create_directories(storage.path() / folder);
  // Both copies get the same file name, leaving the folder as the only difference in their paths.
  std::filesystem::copy_file(green, storage.path() / "a" / "clip.mp4");
  std::filesystem::copy_file(red, storage.path() / "b" / "clip.mp4");
  std::vector<int> greens;
  for (const char* folder : {"a", "b"}) {
    // Without this the "new" from the first folder would satisfy the second wait immediately, and
    // the old texture would be read.
    events.clear();
    thumbs->start_get_thumb((storage.path() / folder / "clip.mp4").string());
    ASSERT_TRUE(step_until_event("new")) << folder;
    engine.step();
    greens.push_back(tex()->pixels().at(32, 18).g);
  }
  // The green video has 180 in this channel and the red one 30, so the limits of 150 and 80 tell
  // them apart with room for inexact colours.
  EXPECT_GT(greens[0], 150);
  EXPECT_LT(greens[1], 80);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(data_folder()) / "thumbs"))
    names.push_back(entry.path().filename().string());
  // Two files mean that the second thumbnail did not replace the first, although both names start
  // with clip.mp4.
  EXPECT_EQ(names.size(), 2u);
}

// Requests that come faster than thumbnails are made wait in a queue of one per thumbnailer
// (ThumbnailWorkerTest has the bound): only the burst's last request is reported.
TEST_F(CreatThumbTest, OfABurstOfRequestsOnlyTheLastIsReported) {
  std::vector<std::filesystem::path> videos;
  for (const Rgb8 colour : {Rgb8{40, 180, 90}, Rgb8{30, 30, 200}, Rgb8{200, 30, 30}})
    videos.push_back(write_test_video(storage.path(), 32, 32, 2, {colour}));
  LogCapture log;
  for (int i = 0; i < 30; ++i) {
    // The videos are taken in turn, and the last request, i = 29, picks index 29 % 3 = 2, the red
    // one at the back of the list.
    thumbs->start_get_thumb(videos[static_cast<std::size_t>(i) % videos.size()].string());
    // Frames run only at i = 0, 5, 10 and so on up to 25, so requests pile up between them and the
    // last four come with no frame in between.
    if (i % 5 == 0) engine.step();
  }
  ASSERT_TRUE(step_until_event("new"));
  settle_thumbnails();
  EXPECT_EQ(events, std::vector<std::string>{"new"});
  EXPECT_EQ(pathpath(), videos.back().string());
  EXPECT_NEAR(tex()->pixels().at(16, 16).r, 200, 10);
  const std::vector<std::string> infos = log.texts(LogLevel::Info);
  EXPECT_EQ(std::count(infos.begin(), infos.end(), "rrr 1"), 1);
}

TEST_F(CreatThumbTest, AThumbnailerThatGoesWhileItsLoadRunsGetsNoReport) {
  const auto video = write_test_video(storage.path(), 64, 36, 3);
  LogCapture log;
  thumbs->start_get_thumb(video.string());
  // Destroyed before any frame is stepped, so the answer can only come once the receiver is gone.
  // The graph sat on the same object, which is why only the events and the log are checked below.
  engine.destroy(thumbs->game_object());
  settle_thumbnails();
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(log.contains(LogLevel::Warning, "pickMethod")) << "a report for an object that is gone";
}

TEST_F(CreatThumbTest, GetThumbnailGifFillsItsTextureTwoFramesAfterEnteringAndFiresNothing) {
  StateGraph* gifs = engine.find_object("Gifs")->get_component<StateGraph>();
  // Reads the variable anew on each call, since the texture appears between one step and the next.
  auto picture = [&] { return std::dynamic_pointer_cast<Texture2D>(gifs->get_texture("picture")->value().as_asset()); };
  // The graph entered its state in the fixture's first frame.
  EXPECT_FALSE(picture());
  // The fixture's step was the entering frame, so this is the first frame after it and the next
  // step is the second, in which the texture must be there.
  engine.step();
  EXPECT_FALSE(picture());
  engine.step();
  ASSERT_TRUE(picture());
  EXPECT_GT(picture()->width(), 1);  // the picture's own size
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace gr::testing
