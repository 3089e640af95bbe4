#include <ctime>
#include <fstream>
#include <regex>

extern "C" {
#include <libavformat/avformat.h>
}

#include "RecordingFixture.h"
#include "board/WorkFolder.h"
#include "platform/graph/StateGraph.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/desktop/MediaIndex.h"
#include "platform/render/RenderTexturePool.h"
#include "platform/engine/Reflection.h"
#include "platform/scene/SceneLoader.h"
#include "recording/gif/GifTestSupport.h"
#include "support/SceneLoading.h"

namespace gr::testing {
namespace {

// A one-second composition recorded by a Record on its camera, the way the app's screens wire it.
// The clip's event sets stopNow after `clip_seconds`.
std::string scene_text(double clip_seconds) {
  std::string s = R"({
    "board": {"pp": "string", "square": "bool", "screen": "float", "gif": "bool"},
    "clips": {"intro": {"tracks": [
      {"path": "Title", "property": "anchoredPosition", "keys": [{"t": 0, "v": [0, 0]}, {"t": 1, "v": [100, 0]}]}],
      "events": [{"t": CLIP, "path": "/Camera", "component": "myView", "set": "stopNow", "value": true}]}},
    "objects": [
      {"name": "Camera", "position": [0, 0, -10], "components": [
        {"type": "Camera"}, {"type": "myView", "fields": {"cam": {"ref": "Camera"}}}, {"type": "Recorder"},
        {"type": "Record", "fields": {"anim": {"ref": "Composition"}, "behavior": {"ref": "Flow"},
          "bloblo": {"ref": "Camera"}, "sliderTime": {"ref": "Composition/Speed"}, "playCanvas": {"ref": "Composition"}}}]},
      {"name": "Composition", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "size": [1280, 720]},
       "components": [{"type": "Canvas"}, {"type": "Animator", "states": [{"name": "Intro", "clip": "intro"}]}],
       "children": [
         {"name": "Title", "rect": {"size": [200, 100]}, "components": [{"type": "Image", "fields": {"color": "#ff8000"}}]},
         {"name": "Speed", "components": [{"type": "Slider", "fields": {"value": 1}}]}]},
      {"name": "Flow", "components": [{"type": "StateGraph", "graph": {"events": ["t", "ok"],
        "states": [{"name": "Idle"}]}}]}
    ]})";
  s.replace(s.find("CLIP"), 4, std::to_string(clip_seconds));
  return s;
}

struct VideoInfo {
  std::string codec;
  int width = 0, height = 0;
  AVRational frame_rate{0, 1};
  int audio_streams = 0;
};

VideoInfo probe(const std::string& path) {
  VideoInfo info;
  AVFormatContext* ctx = nullptr;
  if (avformat_open_input(&ctx, path.c_str(), nullptr, nullptr) != 0) return info;
  avformat_find_stream_info(ctx, nullptr);
  for (unsigned i = 0; i < ctx->nb_streams; ++i) {
    const AVStream* s = ctx->streams[i];
    if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) ++info.audio_streams;
    if (s->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) continue;
    info.codec = avcodec_get_name(s->codecpar->codec_id);
    info.width = s->codecpar->width;
    info.height = s->codecpar->height;
    info.frame_rate = s->avg_frame_rate;
  }
  avformat_close_input(&ctx);
  return info;
}

std::vector<unsigned char> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct RecordTest : RecordingFixture {
  Record* record = nullptr;
  std::vector<std::string> events;
  std::uint64_t watch = 0;

  void load(double clip_seconds = 1.0) {
    testing::load_scene_text(engine, scene_text(clip_seconds), "record-test.json");
    record = engine.find_first_of_type<Record>();
    ASSERT_NE(record, nullptr);
    watch = StateGraph::observe_events([this](const StateGraph&, std::string_view e) { events.emplace_back(e); });
    engine.step();
  }
  ~RecordTest() override { StateGraph::stop_observing(watch); }

  // Records once and returns what "pp" says when the graph hears `event`.
  std::string record_once(bool gif, const char* event) {
    events.clear();
    find_view()->set_stop_requested(false);
    record->start_recording("Intro", gif);
    const bool heard = engine.run_until([&] { return std::find(events.begin(), events.end(), event) != events.end(); }, 2000);
    EXPECT_TRUE(heard) << "no \"" << event << "\" reached the graph";
    return engine.service<Board>().get_string("pp")->as_string();
  }
  myView* find_view() { return engine.find_first_of_type<myView>(); }
  // A Record with none of its scene references set, started.
  Record* load_bare() {
    testing::load_scene_text(engine, R"({
      "board": {"pp": "string", "square": "bool", "screen": "float"},
      "objects": [{"name": "Camera", "components": [{"type": "Camera"}, {"type": "Record"}]}]})", "bare.json");
    engine.step();
    return engine.find_first_of_type<Record>();
  }
};

TEST_F(RecordTest, AnMp4RecordingIsH264At1280x720And30FpsWithoutAudioAndPublishedInPp) {
  load();
  const std::string path = record_once(false, "t");
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  const VideoInfo v = probe(path);
  EXPECT_EQ(v.codec, "h264");
  EXPECT_EQ(v.width, 1280);
  EXPECT_EQ(v.height, 720);
  EXPECT_EQ(v.frame_rate.num, 30);
  EXPECT_EQ(v.frame_rate.den, 1);
  EXPECT_EQ(v.audio_streams, 0);
  EXPECT_EQ(record->last_file(), path);
  EXPECT_FALSE(record->animation_running());
}

// The finished MP4 reaches the media library (the desktop's media index), and the start logs the
// capture size and the path in one line.
TEST_F(RecordTest, AFinishedMp4IsScannedIntoTheMediaIndexAndTheStartLogsSizeAndPath) {
  load();
  LogCapture log;
  const std::string path = record_once(false, "t");
  ASSERT_TRUE(std::filesystem::exists(path)) << path;
  const auto index = MediaIndex::open(data_folder()).value();
  const auto entry = index->find(path).value();
  ASSERT_TRUE(entry.has_value()) << "the finished MP4 was not scanned: " << path;
  EXPECT_EQ(entry->mime_type, "video/mp4");
  // The proposed path: the recorder names the file it writes itself.
  const auto infos = log.texts(LogLevel::Info);
  EXPECT_TRUE(std::any_of(infos.begin(), infos.end(), [](const std::string& line) {
    return std::regex_match(line, std::regex("1280 720/.*/Glyphreel/Glyphreel-[0-9]{14}\\.mp4"));
  })) << "no line joins the size and the path";
}

TEST_F(RecordTest, SquareRecordsAt720x720) {
  set_square(true);
  load();
  const VideoInfo v = probe(record_once(false, "t"));
  EXPECT_EQ(v.width, 720);
  EXPECT_EQ(v.height, 720);
}

// A story recording is 720 x 1280 (its GIF 360 x 640) and its camera sees the whole tall canvas
// at one unit a pixel: a block near the canvas's top is in the picture. Back in landscape the
// camera sees as the scene set it up.
TEST_F(RecordTest, StoryRecordsAt720x1280SeeingTheTallCanvasAndItsGifAt360x640) {
  engine.service<Board>().variables().define("story", VariableKind::Bool)->set(true);
  std::string text = scene_text(1.0);
  text.replace(text.find("[1280, 720]"), 11, "[720, 1280]");
  text.insert(text.find(R"({"name": "Speed")"),
              R"({"name": "Top", "rect": {"size": [720, 100], "anchoredPosition": [0, 560]},
                  "components": [{"type": "Image", "fields": {"color": "#ff8000"}}]},)");
  testing::load_scene_text(engine, text, "story-test.json");
  record = engine.find_first_of_type<Record>();
  watch = StateGraph::observe_events([this](const StateGraph&, std::string_view e) { events.emplace_back(e); });
  engine.step();
  const float scene_view = 360;  // the Camera's default orthographicSize

  const VideoInfo v = probe(record_once(false, "t"));
  EXPECT_EQ(v.width, 720);
  EXPECT_EQ(v.height, 1280);
  EXPECT_FLOAT_EQ(record->camera()->orthographic_size, scene_view * 1280 / 720);

  const std::vector<unsigned char> gif = read_file(record_once(true, "ok"));
  ASSERT_GT(gif.size(), 10u);
  EXPECT_EQ(gif[6] | gif[7] << 8, 360);
  EXPECT_EQ(gif[8] | gif[9] << 8, 640);
  const auto frames = test::DecodeWithGiflib(engine.service<Board>().get_string("pp")->as_string()).frames;
  ASSERT_FALSE(frames.empty());
  const auto pixel = [&](int x, int y) { return &frames.back()[(static_cast<std::size_t>(y) * 360 + x) * 3]; };
  // The block spans 510..610 units above the centre: rows 15..65 of the 640 (half-size).
  EXPECT_GT(pixel(180, 40)[0], 200);  // orange
  EXPECT_LT(pixel(180, 40)[2], 60);
  EXPECT_LT(pixel(20, 600)[0], 40);  // the black of the camera's background

  engine.service<Board>().get_bool("story")->set(false);
  find_view()->init();
  EXPECT_EQ(find_view()->texture()->height(), 720);
  EXPECT_EQ(record->camera()->orthographic_size, scene_view);
}

TEST_F(RecordTest, TheFirstCallProposesAGlyphreelNameAndLaterRecordingsKeepTheFinishedPath) {
  load();
  record->start_recording("Intro", false);
  EXPECT_TRUE(std::regex_match(record->path(), std::regex(".*/Glyphreel/Glyphreel-[0-9]{14}\\.mp4"))) << record->path();
  engine.run_until([&] { return !events.empty(); }, 2000);
  const std::string first = record->path();
  EXPECT_EQ(engine.service<Board>().get_string("pp")->as_string(), first);
  find_view()->set_stop_requested(false);
  events.clear();
  record->start_recording("Intro", false);
  EXPECT_EQ(record->path(), first);  // a non-empty path stays until the finish step replaces it
  engine.run_until([&] { return !events.empty(); }, 2000);
  EXPECT_TRUE(std::filesystem::exists(record->path()));
}

// A GIF recording borrows a half-size capture texture and gives it back: afterwards the capture
// target has its full-size texture again and the recording camera draws to the screen.
TEST_F(RecordTest, AGifRecordingRestoresTheFullSizeCaptureTexture) {
  load();
  myView* view = find_view();
  const RenderTexturePtr full_size = view->texture();
  ASSERT_TRUE(full_size);
  ASSERT_EQ(full_size->width(), 1280);
  int half_width = 0;
  auto watch_half_size = [&] {
    if (view->using_half_size()) half_width = view->texture()->width();
  };
  const std::uint64_t watcher = engine.add_system(SystemPhase::Present, "watch", watch_half_size);
  record_once(true, "ok");
  engine.remove_system(watcher);
  EXPECT_EQ(half_width, 640) << "the recording did not use a half-size texture";
  EXPECT_EQ(view->texture(), full_size);
  EXPECT_FALSE(view->using_half_size());
  EXPECT_EQ(record->camera()->target_texture, nullptr);  // the recording camera draws to the screen
}

TEST_F(RecordTest, AGifRecordingIsHalfSizeAtTwelveHundredthsLoopingForeverInTheWorkFolder) {
  load();
  for (const auto& [square, width, height] : {std::tuple{false, 640, 360}, std::tuple{true, 360, 360}}) {
    set_square(square);
    find_view()->init();  // the capture target follows "square" when the view (re)initialises
    const std::string path = record_once(true, "ok");
    // Both recordings may fall in one second: the second then has a number after the name.
    EXPECT_TRUE(std::regex_match(path, std::regex(".*/Glyphreel/GifCapture-[0-9]{12}(_[0-9]+)?\\.gif"))) << path;
    const auto bytes = read_file(path);
    ASSERT_GT(bytes.size(), 40u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
    EXPECT_EQ(bytes[6] | bytes[7] << 8, width);
    EXPECT_EQ(bytes[8] | bytes[9] << 8, height);
    const std::string text(bytes.begin(), bytes.end());
    const auto netscape = text.find("NETSCAPE2.0");
    ASSERT_NE(netscape, std::string::npos);
    EXPECT_EQ(bytes[netscape + 13] | bytes[netscape + 14] << 8, 0);  // loop count 0: forever
    const auto gce = text.find("\x21\xF9\x04");
    ASSERT_NE(gce, std::string::npos);
    EXPECT_EQ(bytes[gce + 4] | bytes[gce + 5] << 8, 12);
    EXPECT_FALSE(record->saving_gif());
  }
}

// GIF names have one-second resolution: a recording whose name is taken keeps the older file and
// publishes its own under a numbered name, which is what "pp" names.
TEST_F(RecordTest, AGifRecordingNeverReplacesAFileOfTheSameNameAndPpNamesTheFileWritten) {
  load();
  const std::filesystem::path folder = work_folder(data_folder());
  std::filesystem::create_directories(folder);
  std::vector<std::filesystem::path> taken;
  const std::time_t now = std::time(nullptr);
  for (int ahead = 0; ahead < 4; ++ahead) {
    const std::time_t t = now + ahead;
    std::tm local{};
    localtime_r(&t, &local);
    char name[40];
    std::strftime(name, sizeof name, "GifCapture-%y%m%d%H%M%S.gif", &local);
    taken.push_back(folder / name);
    std::ofstream(taken.back()) << "an older file";
  }
  const std::string path = record_once(true, "ok");
  EXPECT_TRUE(std::regex_match(path, std::regex(".*/Glyphreel/GifCapture-[0-9]{12}_1\\.gif"))) << path;
  const auto bytes = read_file(path);
  ASSERT_GT(bytes.size(), 6u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 6), "GIF89a");
  EXPECT_EQ(bytes.back(), 0x3B);
  for (const auto& older : taken) {
    const auto kept = read_file(older.string());
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "an older file") << older;
  }
  EXPECT_EQ(record->path(), path);
  EXPECT_EQ(record->last_file(), path);
}

// A graph that calls getCap again while a recording runs (a state entered twice) does not start a
// second recording over the first: the call is a warning, and the running recording finishes and
// is published as usual.
TEST_F(RecordTest, GetCapWhileARecordingRunsIsAWarningAndTheRecordingFinishes) {
  load();
  for (const bool gif : {false, true}) {
    SCOPED_TRACE(gif ? "gif" : "mp4");
    const char* finished = gif ? "ok" : "t";
    events.clear();
    find_view()->set_stop_requested(false);
    LogCapture log;
    record->start_recording("Intro", gif);
    engine.step();
    record->start_recording("Intro", gif);
    engine.run_until([&] { return std::find(events.begin(), events.end(), finished) != events.end(); }, 2000);
    for (int i = 0; i < 30; ++i) engine.step();  // time for a second recording's messages
    EXPECT_EQ(std::count(events.begin(), events.end(), finished), 1);
    EXPECT_EQ(log.count(LogLevel::Error), 0u) << (log.texts(LogLevel::Error).empty() ? "" : log.texts(LogLevel::Error)[0]);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "a recording is already running"));
    const std::string path = engine.service<Board>().get_string("pp")->as_string();
    EXPECT_TRUE(std::filesystem::exists(path)) << path;
  }
}

TEST_F(RecordTest, StopRecordingWithoutAGifRecorderSendsYToStepStop) {
  load();
  engine.destroy(*engine.find_first_of_type<Recorder>());
  engine.step();
  set_field(*record, "stepStop", Value(engine.find_object("Flow")->get_component<StateGraph>()->ref()));
  events.clear();
  record->stop_gif_recording();
  EXPECT_EQ(events, (std::vector<std::string>{"y"}));
}

TEST_F(RecordTest, PauseAndResumeCallTheFrameHelperOnlyWhileRecording) {
  load(30);  // a long clip: the recording stays running
  JavaJournal& journal = JavaBridge::current().journal();
  journal.clear();
  engine.set_application_paused(true);
  engine.set_application_paused(false);
  EXPECT_TRUE(journal.calls().empty());
  record->start_recording("Intro", false);
  engine.run(10);
  ASSERT_TRUE(record->animation_running());
  engine.set_application_paused(true);
  engine.set_application_paused(false);
  std::vector<std::string> calls;
  for (const auto& e : journal.calls())
    if (e.java_class == "com.pellam.framewright.FramewrightVideo") calls.push_back(e.member);
  EXPECT_EQ(calls, (std::vector<std::string>{"<init>", "stopRender", "stopRender"}));
}

TEST_F(RecordTest, RendernowHoldsTheAnimatorOnTheStateUntilTheObjectIsDeactivated) {
  load();
  auto* animator = engine.find_first_of_type<Animator>();
  call_operation(*record, "rendernow", std::vector<Value>{Value("Intro"), Value(true)});
  engine.run(20);
  EXPECT_TRUE(record->recording_gif());
  EXPECT_EQ(animator->current_state(), "Intro");
  EXPECT_LT(animator->state_time(), 2.0 / 30 + 1e-9);  // restarted every other frame
  record->game_object().set_active(false);
  engine.step();
  EXPECT_EQ(engine.running_routines(), 0u);
}

TEST_F(RecordTest, MissingReferencesEndTheRecordingWithAClearErrorInTheLog) {
  LogCapture log;
  Record* r = load_bare();
  // As the graph's call action does it: the failure is logged, nothing hangs.
  engine.guarded("CallOperation", [&] { r->start_recording("Intro", false); });
  engine.run(3);
  EXPECT_TRUE(log.contains(LogLevel::Error, "reference is not set")) ;
  EXPECT_EQ(engine.running_routines(), 0u);
}

// rendernow checks the animator like every use outside getCap: without one it still prepares the
// preview and holds; the scene field "mat" is accepted (nothing reads it).
TEST_F(RecordTest, RendernowWithoutAnAnimatorHoldsWithoutAnErrorAndMatIsAField) {
  LogCapture log;
  Record* r = load_bare();
  call_operation(*r, "rendernow", std::vector<Value>{Value("Intro"), Value(false)});
  engine.run(6);
  EXPECT_EQ(log.count(LogLevel::Error), 0u) << (log.texts(LogLevel::Error).empty() ? "" : log.texts(LogLevel::Error)[0]);
  EXPECT_GT(engine.running_routines(), 0u);  // the hold goes on
  EXPECT_NE(ComponentRegistry::instance().require("Record").find_field("mat"), nullptr);
}

}  // namespace
}  // namespace gr::testing
