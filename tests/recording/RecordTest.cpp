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
#include "platform/engine/Reflection.h"
#include "platform/scene/SceneLoader.h"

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
    SceneLoader::load_text(engine, scene_text(clip_seconds), "record-test.json");
    record = engine.find_first_of_type<Record>();
    ASSERT_NE(record, nullptr);
    watch = StateGraph::observe_events([this](const StateGraph&, std::string_view e) { events.emplace_back(e); });
    engine.step();
  }
  ~RecordTest() override { StateGraph::stop_observing(watch); }

  // Records once and returns what "pp" says when the graph hears `event`.
  std::string record_once(bool gif, const char* event) {
    events.clear();
    find_view()->stopNow = false;
    record->getCap("Intro", gif);
    const bool heard = engine.run_until([&] { return std::find(events.begin(), events.end(), event) != events.end(); }, 2000);
    EXPECT_TRUE(heard) << "no \"" << event << "\" reached the graph";
    return engine.service<Board>().get_string("pp")->as_string();
  }
  myView* find_view() { return engine.find_first_of_type<myView>(); }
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
  EXPECT_EQ(record->m_LastFile, path);
  EXPECT_FALSE(record->recNownow);
}

TEST_F(RecordTest, SquareRecordsAt720x720) {
  set_square(true);
  load();
  const VideoInfo v = probe(record_once(false, "t"));
  EXPECT_EQ(v.width, 720);
  EXPECT_EQ(v.height, 720);
}

TEST_F(RecordTest, TheFirstCallProposesAGlyphreelNameAndLaterRecordingsKeepTheFinishedPath) {
  load();
  record->getCap("Intro", false);
  EXPECT_TRUE(std::regex_match(record->path, std::regex(".*/Glyphreel/Glyphreel-[0-9]{14}\\.mp4"))) << record->path;
  engine.run_until([&] { return !events.empty(); }, 2000);
  const std::string first = record->path;
  EXPECT_EQ(engine.service<Board>().get_string("pp")->as_string(), first);
  find_view()->stopNow = false;
  events.clear();
  record->getCap("Intro", false);
  EXPECT_EQ(record->path, first);  // a non-empty path stays until the finish step replaces it
  engine.run_until([&] { return !events.empty(); }, 2000);
  EXPECT_TRUE(std::filesystem::exists(record->path));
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
    EXPECT_FALSE(record->m_IsSaving);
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
  EXPECT_EQ(record->path, path);
  EXPECT_EQ(record->m_LastFile, path);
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
    find_view()->stopNow = false;
    LogCapture log;
    record->getCap("Intro", gif);
    engine.step();
    record->getCap("Intro", gif);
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
  record->m_Recorder = nullptr;
  record->stepStop = Ref<StateGraph>(engine.find_object("Flow")->get_component<StateGraph>());
  events.clear();
  record->stopRecording();
  EXPECT_EQ(events, (std::vector<std::string>{"y"}));
}

TEST_F(RecordTest, PauseAndResumeCallTheFrameHelperOnlyWhileRecording) {
  load(30);  // a long clip: the recording stays running
  JavaJournal& journal = JavaBridge::current().journal();
  journal.clear();
  engine.set_application_paused(true);
  engine.set_application_paused(false);
  EXPECT_TRUE(journal.calls().empty());
  record->getCap("Intro", false);
  engine.run(10);
  ASSERT_TRUE(record->recNownow);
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
  EXPECT_TRUE(record->gifRec);
  EXPECT_EQ(animator->current_state(), "Intro");
  EXPECT_LT(animator->state_time(), 2.0 / 30 + 1e-9);  // restarted every other frame
  record->game_object().set_active(false);
  engine.step();
  EXPECT_EQ(engine.running_routines(), 0u);
}

TEST_F(RecordTest, MissingReferencesEndTheRecordingWithAClearErrorInTheLog) {
  LogCapture log;
  SceneLoader::load_text(engine, R"({
    "board": {"pp": "string", "square": "bool", "screen": "float"},
    "objects": [{"name": "Camera", "components": [{"type": "Camera"}, {"type": "Record"}]}]})", "bare.json");
  engine.step();
  auto* r = engine.find_first_of_type<Record>();
  // As the graph's call action does it: the failure is logged, nothing hangs.
  engine.guarded("CallOperation", [&] { r->getCap("Intro", false); });
  engine.run(3);
  EXPECT_TRUE(log.contains(LogLevel::Error, "reference is not set")) ;
  EXPECT_EQ(engine.running_routines(), 0u);
}

}  // namespace
}  // namespace gr::testing
