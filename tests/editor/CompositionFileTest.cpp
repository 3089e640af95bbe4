// Saved compositions: what is written and read back, and the road a person takes: compose by
// pointer and keyboard, record in the app, save, `glyphreel record` the saved file.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "board/BoardNames.h"
#include "editor/CompositionFile.h"
#include "editor/EditorFixture.h"
#include "platform/graph/Board.h"
#include "platform/graph/StateGraph.h"
#include "platform/render/Screen.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/InputScript.h"
#include "platform/ui/Text.h"
#include "recording/Record.h"
#include "recording/gif/GifTestSupport.h"
#include "support/CliRun.h"

namespace gr {
namespace {

using testing::EditorFixture;

// A picture with a pattern, so a copy that is not exact shows.
SpritePtr pattern_picture(int w, int h) {
  auto texture = Texture2D::create(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      texture->set_pixel(x, y, Rgba8{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 5),
                                     static_cast<std::uint8_t>((x + y) * 3), static_cast<std::uint8_t>(128 + x)});
  return Sprite::whole(texture);
}

std::vector<Rgba8> pixels_of(const SpritePtr& sprite) {
  const auto p = std::as_const(*sprite->texture()).pixels().pixels();
  return {p.begin(), p.end()};
}

// What a person sees of a composition: everything but the editor's item numbers and the
// identity of fonts and pictures (a file gives new ones).
void expect_same_composition(const Composition& a, const Composition& b) {
  ASSERT_EQ(a.items.size(), b.items.size());
  EXPECT_EQ(a.background, b.background);
  EXPECT_EQ(a.aspect, b.aspect);
  EXPECT_EQ(a.background_picture == nullptr, b.background_picture == nullptr);
  if (a.background_picture && b.background_picture) EXPECT_EQ(pixels_of(a.background_picture), pixels_of(b.background_picture));
  for (std::size_t i = 0; i < a.items.size(); ++i) {
    SCOPED_TRACE("item " + std::to_string(i));
    ComposedItem x = a.items[i], y = b.items[i];
    EXPECT_EQ(x.font == nullptr, y.font == nullptr);
    if (x.font && y.font) {
      // The same font: the same file, or the same asset of the bundle.
      EXPECT_EQ(x.font->file(), y.font->file());
      if (x.font->file().empty()) EXPECT_EQ(x.font->name, y.font->name);
    }
    EXPECT_EQ(x.picture == nullptr, y.picture == nullptr);
    if (x.picture && y.picture) EXPECT_EQ(pixels_of(x.picture), pixels_of(y.picture));
    x.id = y.id = 0;
    x.font = y.font = nullptr;
    x.picture = y.picture = nullptr;
    EXPECT_EQ(x, y);
  }
}

struct CompositionFileTest : EditorFixture {
  testing::TempFolder work;

  // Two texts (one Arabic, one with an emoji), a picture, a background picture, presets,
  // colours, alignment, turns, scale and the layer order changed.
  void compose() {
    wait_for_fonts();
    editor->add_text();
    editor->type_text("مرحبا بالعالم");
    editor->set_font_index(3);  // Amiri, from the font bundle
    editor->set_preset("words");
    editor->set_alignment(2);
    editor->add_text();
    editor->type_text("Hello 😀\nsecond line");
    editor->set_colour({1, 0.8f, 0.2f, 0.9f});
    editor->set_preset("typewriter");
    editor->add_picture(pattern_picture(30, 20));
    editor->set_preset("pop");
    editor->set_colour({1, 1, 1, 0.75f});
    editor->selected_object()->transform().set_local_euler({0, 0, 12.5f});
    editor->selected_object()->transform().set_local_scale({1.5f, 0.75f, 1});
    editor->select_item(editor->committed().items.front().id);
    editor->bring_to_front();
    editor->set_background_colour({0.1f, 0.2f, 0.3f, 1});
    editor->set_background_sprite(pattern_picture(16, 9));
    frames(1);
  }
};

TEST_F(CompositionFileTest, ASavedCompositionOpensAsItWasAndItsPicturesLieBesideIt) {
  compose();
  const Composition saved = editor->committed();
  const std::filesystem::path file = work.path() / "my-clip.json";
  ASSERT_TRUE(editor->save_as(file.string())) << editor->message;
  EXPECT_TRUE(std::filesystem::exists(work.path() / "my-clip-1.png"));
  EXPECT_TRUE(std::filesystem::exists(work.path() / "my-clip-2.png"));
  // The file names the rig instead of copying it.
  const auto doc = nlohmann::json::parse(std::ifstream(file));
  EXPECT_NE(doc.dump().find("\"fonts/fonts (4)\""), std::string::npos) << "a catalogue font is named by its bundle";
  EXPECT_EQ(doc["include"], nlohmann::json::parse(R"(["recording", "record-now"])"));
  EXPECT_LT(std::filesystem::file_size(file), 12000u);
  // Moved elsewhere with its pictures, it still opens.
  const std::filesystem::path moved = work.path() / "moved";
  std::filesystem::create_directories(moved);
  for (const char* name : {"my-clip.json", "my-clip-1.png", "my-clip-2.png"})
    std::filesystem::rename(work.path() / name, moved / name);
  editor->clear_all();
  editor->set_background_colour({0, 0, 0, 1});
  ASSERT_TRUE(editor->open((moved / "my-clip.json").string())) << editor->message;
  frames(1);
  expect_same_composition(editor->committed(), saved);
  // Opening is one step.
  ASSERT_TRUE(editor->undo());
  EXPECT_TRUE(editor->committed().items.empty());
  EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

TEST_F(CompositionFileTest, AFileThatIsNoCompositionFailsWithAMessageAndChangesNothing) {
  editor->add_text();
  frames(1);
  const Composition before = editor->committed();
  std::ofstream(work.path() / "text.json") << "not json";
  std::ofstream(work.path() / "empty.json") << R"({"format": 1, "objects": [{"name": "Other"}]})";
  std::ofstream(work.path() / "bad.json") << R"({"format": 1, "objects": [{"name": "Composition", "components": [{"type": "Nope"}]}]})";
  struct Case {
    std::string file;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"missing.json", "missing.json"},
      {"text.json", "is not a composition"},
      {"empty.json", "holds no \"Composition\""},
      {"bad.json", "unknown component type 'Nope'"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(editor->open((work.path() / c.file).string()));
    EXPECT_NE(editor->message.find(c.message), std::string::npos) << editor->message;
    EXPECT_EQ(editor->committed(), before);
  }
  EXPECT_FALSE(editor->save_as((work.path() / "name.txt").string()));
  EXPECT_NE(editor->message.find("not a .json file name"), std::string::npos) << editor->message;
  engine->step();
  EXPECT_EQ(engine->find_object("Other"), nullptr) << "nothing of a file read stays";
}

TEST_F(CompositionFileTest, SavingAgainReplacesTheFileThroughATemporaryName) {
  editor->add_text();
  const std::filesystem::path file = work.path() / "again.json";
  ASSERT_TRUE(editor->save_as(file.string()));
  editor->type_text("changed");
  ASSERT_TRUE(editor->save());
  EXPECT_NE(nlohmann::json::parse(std::ifstream(file)).dump().find("changed"), std::string::npos);
  for (const auto& e : std::filesystem::directory_iterator(work.path()))
    EXPECT_FALSE(e.path().filename().string().starts_with(".glyphreel-")) << e.path();
}

// ---- the whole road ----------------------------------------------------------------------------

// The editor scene with a "+ text" button, as the app's composition screen has one.
std::string scene_with_button() {
  std::string scene = testing::editor_scene(R"(,
    {"name": "Buttons", "rect": {"size": [1280, 720]}, "components": [{"type": "Canvas", "fields": {"sortingOrder": 1}}],
     "children": [{"name": "AddText", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "size": [100, 50], "anchoredPosition": [60, 40]},
                   "components": [{"type": "Image", "fields": {"color": "#3a7bd5"}},
                                  {"type": "onclick", "fields": {"eventName": "addText", "target": {"ref": "Editor"}}}]}]})");
  const std::string editor_end = R"("captureView": {"ref": "Recording Camera"}}}]})";
  const std::string with_graph = R"("captureView": {"ref": "Recording Camera"}}},
                    {"type": "StateGraph", "graph": {"name": "editor", "events": ["addText"], "states": [
                      {"name": "Idle", "transitions": {"addText": "Add"}},
                      {"name": "Add", "actions": [{"type": "CallOperation", "target": "owner", "component": "CompositionEditor",
                                                    "operation": "addText", "arguments": []}],
                       "transitions": {"FINISHED": "Idle"}}]}}]})";
  scene.replace(scene.find(editor_end), editor_end.size(), with_graph);
  return scene;
}

// Pixels within `tolerance` of a handle colour (yellow or cyan) in a frame of RGB bytes.
int handle_pixels(const std::vector<std::uint8_t>& rgb, int tolerance = 40) {
  const std::uint8_t colours[2][3] = {{255, 213, 74}, {74, 213, 255}};
  int n = 0;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    for (const auto& c : colours)
      if (std::abs(rgb[i] - c[0]) + std::abs(rgb[i + 1] - c[1]) + std::abs(rgb[i + 2] - c[2]) < tolerance) ++n;
  return n;
}

struct RoadTest : CompositionFileTest {
  void SetUp() override { open_scene(scene_with_button()); }

  // Plays scripted input given as (frame offset, event JSON) from the next frame on.
  void script(const std::vector<std::pair<int, std::string>>& events) {
    const std::int64_t f = engine->time().frame_count + 1;
    std::string json = "[";
    for (const auto& [offset, e] : events)
      json += (json.size() > 1 ? ", " : "") + std::string("{\"frame\": ") + std::to_string(f + offset) + ", " + e + "}";
    json += "]";
    auto parsed = InputScript::parse(json, "the person's input");
    ASSERT_TRUE(parsed) << parsed.error();
    std::move(parsed).value().play(*engine);
  }
  static std::string at(Vec2 p) { return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + "]"; }

  // Records the composition as the app's graph does and returns the GIF's path.
  std::string record_gif() {
    engine->service<Board>().get_bool(board_names::kGif)->set(true);
    Record* record = engine->find_object("Recording Camera")->get_component<Record>();
    record->start_recording("Play", true);
    std::string path;
    const auto saved = [&] { return !record->saving_gif() && !record->last_file().empty(); };
    EXPECT_TRUE(engine->run_until(saved, 3000)) << "the GIF was not saved";
    return record->last_file();
  }
};

TEST_F(RoadTest, ComposedByHandRecordedSavedAndRecordedAgainTheFirstFrameIsTheSameAndNoFrameHoldsAHandle) {
  // Two taps on "+ text", each item typed into after a press on it, one of them with a preset;
  // the second stays selected, its handles and frame on the screen.
  wait_for_fonts();
  script({{0, R"("press": [60, 40])"}, {0, R"("release": [60, 40])"}, {3, R"("type": "Glyph")"}, {4, R"("key": "Backspace")"},
          {5, R"("type": "ℎ")"}, {6, R"("key": "Enter")"}, {7, R"("type": "reel")"},
          {10, R"("press": [60, 40])"}, {10, R"("release": [60, 40])"}, {13, R"("type": "مرحبا")"}});
  frames(20);
  ASSERT_EQ(editor->committed().items.size(), 2u);
  EXPECT_EQ(editor->committed().items[0].text, "Glypℎ\nreel");
  EXPECT_EQ(editor->committed().items[1].text, "مرحبا");
  editor->select_item(editor->committed().items[0].id);
  editor->set_preset("typewriter");
  editor->select_item(editor->committed().items[1].id);
  editor->set_font_index(3);  // Amiri, from the font bundle
  // The taps froze the scene for 3 s; a person reaches for Record after that.
  frames(100);
  ASSERT_EQ(engine->time_scale(), 1);
  // The handles are on the screen now.
  engine->step();
  const Bitmap& screen = engine->service<Screen>().framebuffer()->pixels();
  std::vector<std::uint8_t> screen_rgb;
  for (int y = screen.height() - 1; y >= 0; --y)
    for (int x = 0; x < screen.width(); ++x) {
      const Rgba8 p = screen.at(x, y);
      screen_rgb.insert(screen_rgb.end(), {p.r, p.g, p.b});
    }
  ASSERT_GT(handle_pixels(screen_rgb), 500) << "the handles show on the screen";

  const std::string app_gif = record_gif();
  ASSERT_FALSE(app_gif.empty());
  const std::filesystem::path file = work.path() / "my-clip.json";
  ASSERT_TRUE(editor->save_as(file.string())) << editor->message;
  EXPECT_EQ(log.count(LogLevel::Error), 0u);
  const test::DecodedGif app = test::DecodeWithGiflib(app_gif);
  session.reset();

  const testing::CliRun run = testing::cli({"record", file.string(), "--gif", "--storage", (work.path() / "cli").string()});
  ASSERT_EQ(run.status, 0) << run.err;
  const test::DecodedGif cli = test::DecodeWithGiflib(testing::last_line(run.out));
  ASSERT_FALSE(app.frames.empty());
  ASSERT_EQ(cli.width, app.width);
  ASSERT_EQ(cli.height, app.height);
  EXPECT_EQ(app.width, 640) << "half of the 1280 × 720 capture";
  ASSERT_FALSE(cli.frames.empty());
  EXPECT_TRUE(cli.frames[0] == app.frames[0]) << "the first frame differs";
  EXPECT_EQ(cli.frames.size(), app.frames.size());
  for (std::size_t i = 0; i < app.frames.size(); ++i) EXPECT_EQ(handle_pixels(app.frames[i]), 0) << "frame " << i;
}

}  // namespace
}  // namespace gr
