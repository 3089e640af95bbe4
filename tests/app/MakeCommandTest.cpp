#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/Cli.h"
#include "app/TemplateLibrary.h"
#include "platform/engine/Log.h"
#include "platform/video/VideoReader.h"
#include "platform/render/ImageCodec.h"
#include "support/CliRun.h"
#include "recording/gif/GifTestSupport.h"
#include "support/TempFolder.h"

namespace gr::app {
namespace {

using gr::testing::cli;
using gr::testing::CliRun;
using gr::testing::last_line;
using json = nlohmann::json;

json read_json(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return json::parse(text.str());
}

// slot -> the texts of its labels, from a filled composition.
std::map<std::string, std::vector<std::string>> slot_texts(const json& scene) {
  std::map<std::string, std::vector<std::string>> out;
  for (const json& child : scene["objects"][0]["children"]) {
    std::string slot, text;
    for (const json& c : child["components"]) {
      if (c["type"] == "EditorItem" && c.contains("fields")) slot = c["fields"].value("slot", "");
      if (c["type"] == "Text") text = c["fields"]["text"];
    }
    if (!slot.empty()) out[slot].push_back(text);
  }
  return out;
}

// The length of a composition's clip, which plays once while it is recorded.
double clip_length(const json& scene) { return scene["clips"]["composition"]["length"].get<double>(); }

struct TemplateCase {
  std::string name;
  std::vector<std::string> slots;
};

void PrintTo(const TemplateCase& t, std::ostream* os) { *os << t.name; }

const std::vector<TemplateCase> kTemplates = {
    {"title-card", {"title", "subtitle"}},   {"lower-third", {"name", "role"}},
    {"typewriter", {"line"}},                {"kinetic-words", {"words"}},
    {"neon-glow", {"line", "tagline"}},      {"story-card", {"kicker", "headline", "footer"}},
};

TEST(Make, TemplatesListsEachTemplateWithItsSlots) {
  const CliRun r = cli({"templates"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  std::string expected;
  std::vector<TemplateCase> sorted = kTemplates;
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  for (const TemplateCase& t : sorted) {
    expected += t.name + ":";
    for (std::size_t i = 0; i < t.slots.size(); ++i) expected += (i ? ", " : " ") + t.slots[i];
    expected += "\n";
  }
  EXPECT_EQ(r.out, expected);
}

struct Shape {
  std::string option;  // "" for the template's own, landscape
  int gif_width, gif_height;
  double canvas_width, canvas_height;
};

const std::vector<Shape> kShapes = {
    {"", 640, 360, 1280, 720}, {"--square", 360, 360, 720, 720}, {"--story", 360, 640, 720, 1280}};

class EachTemplate : public ::testing::TestWithParam<TemplateCase> {};

// Each template filled with a line for every slot (text of several scripts and an emoji), in
// each shape: the labels of each slot hold its line on a canvas of the shape's size, and the
// recording has the shape's size (half of it, as a GIF) and plays the clip once.
TEST_P(EachTemplate, TakesItsLinesAndRecordsInEachShape) {
  LogCapture quiet;
  gr::testing::TempFolder dir;
  const std::string storage = dir.str() + "/storage";
  const TemplateCase& t = GetParam();
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < t.slots.size(); ++i) lines.push_back("Line " + std::to_string(i + 1) + " Ωμέγα ✨");
  std::vector<std::string> args = {"make", "--template", t.name, "--storage", storage};
  args.insert(args.end(), lines.begin(), lines.end());

  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.option.empty() ? "landscape" : shape.option);
    std::vector<std::string> compose = args;
    const std::string scene = dir.str() + "/" + t.name + shape.option + ".json";
    compose.insert(compose.end(), {"--scene", scene});
    if (!shape.option.empty()) compose.push_back(shape.option);
    const CliRun composed = cli(compose);
    ASSERT_EQ(composed.status, kExitOk) << composed.err;
    EXPECT_EQ(last_line(composed.out), scene);
    const json filled = read_json(scene);
    EXPECT_EQ(filled["objects"][0]["rect"]["size"], json::array({shape.canvas_width, shape.canvas_height}));
    const auto texts = slot_texts(filled);
    ASSERT_EQ(texts.size(), t.slots.size());
    // (A narrow slot may wrap the line: its words are all there, in order.)
    for (std::size_t i = 0; i < t.slots.size(); ++i)
      for (std::string text : texts.at(t.slots[i])) {
        std::replace(text.begin(), text.end(), '\n', ' ');
        EXPECT_EQ(text, lines[i]) << t.slots[i];
      }

    std::vector<std::string> record = args;
    record.push_back("--gif");
    if (!shape.option.empty()) record.push_back(shape.option);
    const CliRun r = cli(record);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const gr::test::DecodedGif gif = gr::test::DecodeWithGiflib(last_line(r.out));
    EXPECT_EQ(std::make_pair(gif.width, gif.height), std::make_pair(shape.gif_width, shape.gif_height));
    // 8 frames a second from the clip's start to its end (the frames before it starts and the
    // one the stop falls in add at most half a second).
    const double seconds = std::accumulate(gif.delays.begin(), gif.delays.end(), 0) / 100.0;
    EXPECT_GE(seconds, clip_length(filled) - 0.13);
    EXPECT_LE(seconds, clip_length(filled) + 0.5);
    // The last frame shows the lines: a good part of it is not the background (its corner).
    ASSERT_FALSE(gif.frames.empty());
    const gr::test::Rgb& last = gif.frames.back();
    std::size_t drawn = 0;
    for (std::size_t p = 0; p + 2 < last.size(); p += 3)
      for (int c = 0; c < 3; ++c)
        if (std::abs(last[p + c] - last[c]) > 60) {
          ++drawn;
          break;
        }
    EXPECT_GT(drawn, last.size() / 3 / 200) << "the last frame is nearly all background";
  }
}

INSTANTIATE_TEST_SUITE_P(Make, EachTemplate, ::testing::ValuesIn(kTemplates),
                         [](const auto& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), '-', '_');
                           return name;
                         });

// Every shipped template has a story form of its own, laid out for the tall canvas, that fills
// the same slots; a story form whose slots differ from its template's is not taken.
TEST(Make, EachTemplateHasAStoryFormWithItsSlots) {
  const TemplateLibrary shipped;
  ASSERT_EQ(shipped.templates().size(), kTemplates.size());
  for (const ClipTemplate& t : shipped.templates()) {
    SCOPED_TRACE(t.name);
    ASSERT_FALSE(t.story_file.empty());
    EXPECT_EQ(template_slots(t.story_file), t.slots);
    const json story = read_json(t.story_file.string());
    EXPECT_EQ(story["objects"][0]["rect"]["size"], json::array({720.0, 1280.0}));
    EXPECT_EQ(story["board"]["story"]["value"], true);
  }

  gr::testing::TempFolder dir;
  std::filesystem::create_directories(dir.path() / "story");
  for (const char* name : {"typewriter", "title-card"})
    std::filesystem::copy_file(TemplateLibrary::shipped_folder() / (std::string(name) + ".json"),
                               dir.path() / (std::string(name) + ".json"));
  // The title card's form is given the typewriter's one slot.
  std::filesystem::copy_file(TemplateLibrary::shipped_folder() / "story" / "typewriter.json", dir.path() / "story" / "title-card.json");
  const TemplateLibrary mine(dir.path());
  ASSERT_NE(mine.find("title-card"), nullptr);
  ASSERT_NE(mine.find("typewriter"), nullptr);
  EXPECT_TRUE(mine.find("title-card")->story_file.empty());
  EXPECT_TRUE(mine.find("typewriter")->story_file.empty());  // it has none in this folder
  EXPECT_EQ(mine.templates().size(), 2u);  // the story folder is no template
}

TEST(Make, ALongLineIsWrappedIntoItsSlotAndOptionsReachTheLabels) {
  gr::testing::TempFolder dir;
  const std::string scene = dir.str() + "/long.json";
  const std::string line = "a line far too long to stand on one row of the lower third's narrow bar, so it wraps";
  const CliRun r = cli({"make", "--template", "lower-third", "--font", "DejaVu Serif", "--color", "#ff0000",
                        "--background", "white", "--storage", dir.str() + "/storage", "--scene", scene, line});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const json doc = read_json(scene);
  const auto texts = slot_texts(doc);
  ASSERT_EQ(texts.size(), 1u);  // the role slot had no line and is left out
  const std::string text = texts.at("name").front();
  EXPECT_NE(text.find('\n'), std::string::npos) << text;
  std::string joined = text;
  std::replace(joined.begin(), joined.end(), '\n', ' ');
  EXPECT_EQ(joined, line);
  for (const json& child : doc["objects"][0]["children"])
    for (const json& c : child["components"]) {
      if (c["type"] == "Text") {
        EXPECT_EQ(c["fields"]["font"], "fonts/fonts (2)");
        EXPECT_EQ(c["fields"]["color"], json::array({1.0, 0.0, 0.0, 1.0}));
      }
      if (child["name"] == "Background" && c["type"] == "Image")
        EXPECT_EQ(c["fields"]["color"], json::array({1.0, 1.0, 1.0, 1.0}));
    }
}

// --seconds makes the clip at least that long (its stop event with it); a shorter length leaves
// the animation's own.
TEST(Make, SecondsLengthensTheClipToHoldItsLastPose) {
  gr::testing::TempFolder dir;
  struct Case {
    std::string seconds;
    double length;
  };
  const std::vector<Case> cases = {{"", 2.9}, {"5", 5.0}, {"1", 2.9}, {"3.5", 3.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    const std::string scene = dir.str() + "/clip.json";
    std::vector<std::string> args = {"make", "--storage", dir.str() + "/storage", "--scene", scene};
    if (!c.seconds.empty()) args.insert(args.end(), {"--seconds", c.seconds});
    args.insert(args.end(), {"Title", "Subtitle"});
    const CliRun r = cli(args);
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const json clip = read_json(scene)["clips"]["composition"];
    EXPECT_NEAR(clip["length"].get<double>(), c.length, 1e-6);
    ASSERT_EQ(clip["events"].size(), 1u);
    EXPECT_NEAR(clip["events"][0]["t"].get<double>(), c.length, 1e-6);
    EXPECT_EQ(clip["events"][0]["set"], "stopNow");
  }
}

// A make's MP4 encodes the frames of its animation; the held pose at its end costs no frames but
// keeps its time: the file lasts the clip (--seconds), its last picture at its end.
TEST(Make, AnMp4HoldsItsLastPoseAsTimeNotAsFrames) {
  LogCapture quiet;
  gr::testing::TempFolder dir;
  const std::string out = dir.str() + "/clip.mp4";
  const CliRun r = cli({"make", "--storage", dir.str() + "/storage", "--seconds", "4", "-o", out, "Title", "Subtitle"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  auto opened = VideoReader::open(out);
  ASSERT_TRUE(opened.ok()) << opened.error();
  VideoReader& video = *opened.value();
  EXPECT_EQ(video.width(), 1280);
  EXPECT_EQ(video.height(), 720);
  EXPECT_NEAR(video.duration(), 4.0, 0.2);
  // The title card moves for 1.4 s (and a few frames before its animation starts).
  EXPECT_GT(video.frame_count(), 30);
  EXPECT_LT(video.frame_count(), 60);
  VideoFrame frame, last;
  for (;;) {
    auto more = video.read_frame(frame);
    ASSERT_TRUE(more.ok()) << more.error();
    if (!more.value()) break;
    last = frame;
  }
  EXPECT_GT(last.timestamp, 3.8);
}

// Frames that would draw what they drew before are not drawn (the renderer keeps their pictures,
// and the MP4 recorder takes them as repeats without comparing them): the clips are the bytes of
// clips with every frame drawn, MP4 and GIF, through the animation and the held pose after it.
TEST(Make, AClipIsTheSameBytesWhenUnchangedFramesAreNotDrawn) {
  LogCapture quiet;
  gr::testing::TempFolder dir;
  for (const std::string kind : {"mp4", "gif"}) {
    SCOPED_TRACE(kind);
    auto make = [&](const std::string& reuse) {
      ::setenv("GLYPHREEL_PASS_REUSE", reuse.c_str(), 1);
      const std::string out = dir.str() + "/" + reuse + "." + kind;
      std::vector<std::string> args = {"make", "--storage", dir.str() + "/storage-" + reuse, "--seconds", "3", "-o", out};
      if (kind == "gif") args.push_back("--gif");
      args.insert(args.end(), {"Title", "A line below it"});
      const CliRun r = cli(args);
      ::unsetenv("GLYPHREEL_PASS_REUSE");
      EXPECT_EQ(r.status, kExitOk) << r.err;
      return gr::testing::read_file(out);
    };
    const std::string drawn = make("off");
    ASSERT_FALSE(drawn.empty());
    EXPECT_TRUE(make("on") == drawn) << "the kept frames' clip differs";
  }
  EXPECT_EQ(quiet.count(LogLevel::Error), 0u);
}

TEST(Make, APictureBackgroundCoversTheCanvasCutToItsShape) {
  gr::testing::TempFolder dir;
  // 400 x 100: red at the sides, blue in the middle 100 x 100.
  Bitmap wide(400, 100);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 400; ++x) wide.at(x, y) = x >= 150 && x < 250 ? Rgba8{0, 0, 255, 255} : Rgba8{255, 0, 0, 255};
  const std::string picture = dir.str() + "/wide.png";
  ASSERT_TRUE(ImageCodec::write_png(wide, picture));
  for (const auto& [shape, size] : {std::pair<std::string, std::pair<int, int>>{"--square", {100, 100}},
                                    {"--story", {56, 100}}}) {
    SCOPED_TRACE(shape);
    const std::string scene = dir.str() + "/bg" + shape + ".json";
    const CliRun r = cli({"make", "--template", "title-card", "--background", picture, shape, "--storage",
                          dir.str() + "/storage", "--scene", scene, "Hello"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const json doc = read_json(scene);
    std::string sprite, file;
    for (const json& child : doc["objects"][0]["children"])
      for (const json& c : child["components"])
        if (child["name"] == "Background" && c["type"] == "Image") {
          sprite = c["fields"].value("sprite", "");
          EXPECT_EQ(c["fields"]["color"], json::array({1.0, 1.0, 1.0, 1.0}));
        }
    ASSERT_FALSE(sprite.empty());
    for (const json& asset : doc["assets"])
      if (asset.value("name", "") == sprite) file = asset.value("file", "");
    ASSERT_FALSE(file.empty()) << doc["assets"].dump();
    const Result<DecodedPicture> read = ImageCodec::decode_file(std::filesystem::path(scene).parent_path() / file);
    ASSERT_TRUE(read) << read.error();
    const DecodedPicture& saved = read.value();
    EXPECT_EQ(saved.bitmap.width(), size.first);  // the middle of the picture, in the canvas's shape
    EXPECT_EQ(saved.bitmap.height(), size.second);
    EXPECT_EQ(saved.bitmap.at(saved.bitmap.width() / 2, 50).b, 255);
  }
}

TEST(Make, BadInputIsAUsageErrorNamingIt) {
  LogCapture quiet;
  gr::testing::TempFolder dir;
  const std::string storage = dir.str() + "/storage";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--template", "sparkles", "Hi"}, "--template 'sparkles' is not a template (kinetic-words, lower-third"},
      {{"--font", "Comic Sans", "Hi"}, "--font 'Comic Sans' is not a font of the catalogue (1 DejaVu Sans"},
      {{"--font", "9", "Hi"}, "--font '9' is not a font of the catalogue"},
      {{"--color", "#12345g", "Hi"}, "--color '#12345g' is no colour"},
      {{"--background", "blurple", "Hi"}, "--background 'blurple' is no colour and no picture file"},
      {{"--background", dir.str(), "Hi"}, "--background '" + dir.str() + "' is no colour and no picture we can read"},
      {{"--template", "typewriter", "one", "two"}, "2 lines were given, but the template 'typewriter' has 1 slot (line)"},
      {{"--template", "story-card", "a", "b", "c", "d"}, "4 lines were given, but the template 'story-card' has 3 slots"},
      {{}, "make needs at least one line of text"},
      {{"--gif", "--scene", dir.str() + "/x.json", "Hi"}, "--scene writes the composition instead of recording it"},
      {{"--sparkle", "Hi"}, "unknown option '--sparkle'"},
      {{"--square", "--story", "Hi"}, "--square and --story ask for two shapes; give one"},
      {{"--seconds", "0", "Hi"}, "--seconds wants the clip's length in seconds, above 0 and at most 600, got '0'"},
      {{"--seconds", "5s", "Hi"}, "--seconds wants the clip's length in seconds, above 0 and at most 600, got '5s'"},
      {{"--seconds", "601", "Hi"}, "got '601'"},
      {{"--seconds"}, "--seconds needs a number of seconds"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"make", "--storage", storage};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.message);
    const CliRun r = cli(args);
    EXPECT_EQ(r.status, kExitUsage) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.str() + "/x.json"));
}

}  // namespace
}  // namespace gr::app
