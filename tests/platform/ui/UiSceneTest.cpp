/*
 * Loads small JSON scenes from strings with SceneLoader into a 20x20 test engine, then checks
 * either the text of the refusal or the objects and pixels that come out. The files a scene names
 * are put in a temporary folder first, and that folder is handed to the loader as the place to
 * find them. One test runs a table of scenes that must be refused. The other has a scene refused,
 * repairs its text, loads it, steps the engine once and reads the result back.
 */
#include <gtest/gtest.h>

#include "platform/render/ImageCodec.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Text.h"
#include "support/FontFixtures.h"
#include "support/SceneLoading.h"
#include "support/TempFolder.h"
#include "UiTestSupport.h"

namespace gr {
namespace {

// A folder named as a font or picture used to be read as a file of 2^63 bytes (an abort); a file
// that is no font said only "no Font asset named"; a bad picture named by a field was reported at
// "/". Each is refused at the place that names it, saying what the file is.
TEST(UiScene, FilesTheSceneNamesThatAreNotWhatTheyShouldBeAreRefusedAtTheirPlace) {
  testing::TempFolder dir;
  // Folders with the extension of a font and of a picture: their names look right, so only a look
  // at what is on disk can refuse them.
  std::filesystem::create_directories(dir / "folder.ttf");
  std::filesystem::create_directories(dir / "folder.png");
  testing::write_file(dir / "broken.png", "not really a png");
  testing::write_file(dir / "notes.txt", "just some text");
  // A valid picture, so that naming it as a font fails for being the wrong kind of file and not
  // for being damaged.
  EXPECT_TRUE(ImageCodec::write_png(Bitmap(2, 2, {0, 255, 0, 255}), dir / "green.png").ok());
  // `assets` is the scene's whole asset array, `field` the one component of the item, and `expect`
  // the error text from the place onwards, without the scene's name.
  struct Case {
    std::string assets, field, expect;
  };
  const auto text = [](const std::string& font) {
    return R"({"type": "Text", "fields": {"text": "Hi", "font": ")" + font + R"("}})";
  };
  const auto raw = [](const std::string& picture) {
    return R"({"type": "RawImage", "fields": {"texture": ")" + picture + R"("}})";
  };
  // The path to the component under test: object 0 is "UI", its child 0 is "Item", whose component
  // 0 comes from the case. It must follow the nesting of the scene text built in the loop.
  const std::string pointer = "/objects/0/children/0/components/0/fields/";
  // The first two cases declare the file as an asset and use its name, so the error belongs to the
  // asset's `file`. The others declare nothing and put the file name straight into the field, so
  // the error belongs there. The last one stops after the colon, leaving the reason for the broken
  // picture open.
  const Case cases[] = {
      {R"([{"name": "f", "type": "font", "file": "folder.ttf"}])", text("f"),
       "/assets/0/file: " + (dir / "folder.ttf").string() + ": a folder, not a font file"},
      {R"([{"name": "p", "type": "texture", "file": "folder.png"}])", raw("p"),
       "/assets/0/file: " + (dir / "folder.png").string() + ": a folder, not a picture file"},
      {"[]", text("folder.ttf"), pointer + "font: " + (dir / "folder.ttf").string() + ": a folder, not a font file"},
      {"[]", text("notes.txt"), pointer + "font: " + (dir / "notes.txt").string() + ": not a font file"},
      {"[]", text("green.png"), pointer + "font: " + (dir / "green.png").string() + ": not a font file"},
      {"[]", raw("folder.png"), pointer + "texture: " + (dir / "folder.png").string() + ": a folder, not a picture file"},
      {"[]", raw("broken.png"), pointer + "texture: " + (dir / "broken.png").string() + ": "},
  };
  for (const Case& c : cases) {
    // A new engine for each case, so nothing of one load can affect the next.
    testing::UiScene s(20, 20);
    const std::string scene = R"({"assets": )" + c.assets + R"(, "objects": [{"name": "UI", "rect": {"size": [20, 20]},
      "components": [{"type": "Canvas"}], "children": [{"name": "Item", "rect": {"size": [4, 4]}, "components": [)" +
                              c.field + "]}]}]}";
    const Result<int> loaded = SceneLoader::load_text(s.engine, scene, "ui.json", dir.path());
    EXPECT_FALSE(loaded) << "accepted " << c.field;
    EXPECT_NE(loaded.error().find("ui.json: " + c.expect), std::string::npos) << loaded.error();
  }
}

// Uses one scene text twice: as written, where "sans" falls back to a font declared after it, and
// with that fallback list emptied. The numbers in the fields stand for enum values: alignment 4
// must arrive as MiddleCenter and fontStyle 1 as Bold.
TEST(UiScene, ScenesDeclareFontsAndSpritesAndSetUiFieldsByName) {
  testing::TempFolder dir;
  std::filesystem::create_directories(dir.path());
  EXPECT_TRUE(ImageCodec::write_png(Bitmap(2, 2, {0, 255, 0, 255}), dir / "green.png").ok());
  testing::UiScene s(20, 20);
  const std::string scene = R"({
    "assets": [
      {"name": "sans", "type": "font", "file": ")" + testing::kLiberationSans.string() + R"(", "fallbacks": ["dejavu"]},
      {"name": "dejavu", "type": "font", "file": ")" + testing::kDejaVuSans.string() + R"("}
    ],
    "objects": [{"name": "UI", "rect": {"size": [20, 20]}, "components": [{"type": "Canvas"}], "children": [
      {"name": "Pic", "rect": {"anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0], "size": [4, 4]},
       "components": [{"type": "Image", "fields": {"sprite": "green.png", "color": "#ffffffff"}}]},
      {"name": "Title", "rect": {"size": [20, 10]},
       "components": [{"type": "Text", "fields": {"text": "Hi", "font": "dejavu", "fontSize": 8, "alignment": 4, "fontStyle": 1}}]}
    ]}]
  })";
  const Result<int> early_fallback = SceneLoader::load_text(s.engine, scene, "ui.json", dir.path());
  EXPECT_FALSE(early_fallback) << "a fallback named before it is declared must be refused";
  EXPECT_NE(early_fallback.error().find("/assets/0/fallbacks/0"), std::string::npos) << early_fallback.error();
  // The searched text must match the scene letter for letter, spaces included: if it is not found,
  // replace gets npos as its position and throws.
  std::string fixed = scene;
  fixed.replace(fixed.find("\"fallbacks\": [\"dejavu\"]"), std::string("\"fallbacks\": [\"dejavu\"]").size(), "\"fallbacks\": []");
  testing::load_scene_text(s.engine, fixed, "ui.json", dir.path());
  // The screen is read from the framebuffer, so a frame has to run before the pixel check.
  s.engine.step();
  auto* title = s.engine.find_object("UI/Title")->get_component<Text>();
  // Fatal, because the lines after it go through both pointers.
  ASSERT_TRUE(title && title->font);
  EXPECT_EQ(title->font->name, "dejavu");
  EXPECT_EQ(title->font_style, FontStyle::Bold);
  EXPECT_EQ(title->alignment, TextAnchor::MiddleCenter);
  // "Pic" is 4x4 with anchors and pivot at the bottom-left corner, so it covers pixels 0 to 3 both
  // ways and (1, 1) lies inside. Its white tint leaves the sprite's green unchanged.
  EXPECT_EQ(s.at(1, 1), (Rgba8{0, 255, 0, 255}));
  // Out-of-range enum values are refused with their place.
  const Result<int> bad_enum = SceneLoader::load_text(
      s.engine, R"({"objects": [{"name": "T", "components": [{"type": "Text", "fields": {"alignment": 9}}]}]})",
      "bad.json", dir.path());
  EXPECT_FALSE(bad_enum);
  EXPECT_NE(bad_enum.error().find("/objects/0/components/0/fields/alignment"), std::string::npos) << bad_enum.error();
}

}  // namespace
}  // namespace gr
