/*
 * Loads small JSON scenes and checks that the assets they declare are read, linked to one another
 * by name and handed to component fields, and that a bad entry is refused with its place in the
 * document. The fixture supplies a temporary folder for the picture files and registers the render
 * types before a test body runs. Both tests put their files in that folder, pass it to the loader
 * as the base for relative paths, and then look at the live component or the error text.
 */
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Material.h"
#include "platform/render/RenderRegistration.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/scene/SceneLoader.h"
#include "support/SceneLoading.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

struct SceneAssets : ::testing::Test {
  testing::TempFolder dir;
  // With both tests in one process this runs twice, so registering the same types again has to be
  // harmless.
  void SetUp() override { register_render_types(); }
};

TEST_F(SceneAssets, DeclaredAssetsReachComponentFields) {
  std::filesystem::create_directories(dir / "pictures");
  EXPECT_TRUE(ImageCodec::write_png(Bitmap(4, 2, {10, 20, 30, 255}), dir / "pictures" / "tile.png").ok());
  Engine engine;
  // The sprite names the texture by its asset name, and the camera field holds just the string
  // "target", which the loader must turn into the render texture declared above it.
  const char* scene = R"({
    "assets": [
      {"name": "tile", "type": "texture", "file": "pictures/tile.png", "filter": "point"},
      {"name": "tileSprite", "type": "sprite", "texture": "tile", "rect": [0, 0, 2, 2], "pivot": [0, 0]},
      {"name": "grey", "type": "material", "shader": "Glyphreel/GrayScale", "floats": {"_LuminosityAmount": 0.25}},
      {"name": "target", "type": "renderTexture", "size": [64, 32], "depth": 24}
    ],
    "objects": [{"name": "Cam", "components": [{"type": "Camera", "fields": {"targetTexture": "target"}}]}]
  })";
  testing::load_scene_text(engine, scene, "assets.json", dir.path());
  auto* cam = engine.find_object("Cam")->get_component<Camera>();
  // An ASSERT, because the lines after it dereference both pointers.
  ASSERT_TRUE(cam && cam->target_texture);
  EXPECT_EQ(cam->target_texture->width(), 64);
  EXPECT_EQ(cam->target_texture->depth(), 24);
  EXPECT_EQ(cam->target_texture->name, "target");
}

TEST_F(SceneAssets, BadEntriesAreRefusedWithTheirPlace) {
  std::filesystem::create_directories(dir.path());
  testing::write_file(dir / "broken.png", "not really a png");
  // One engine serves all the cases, so a refused scene must not hinder the next load.
  Engine engine;
  struct Case {
    const char* assets;
    const char* expect;
  };
  // The expected texts are fragments of the message. Those that begin with /assets/0 also pin the
  // place, the first entry of the list.
  const Case cases[] = {
      {R"([{"name": "a", "type": "movie"}])", "/assets/0/type: unknown asset type \"movie\""},
      {R"([{"name": "a", "type": "texture", "file": "broken.png"}])", "/assets/0/file: "},
      {R"([{"name": "a", "type": "texture", "file": "missing.png"}])", "cannot open the picture file"},
      {R"([{"name": "a", "type": "material", "shader": "Nope"}])", "unknown shader \"Nope\""},
      {R"([{"name": "a", "type": "material", "shader": "Glyphreel/GrayScale", "floats": {"_X": 1}}])", "has no property \"_X\""},
      {R"([{"name": "a", "type": "sprite", "texture": "nothing"}])", "no texture named \"nothing\""},
      {R"([{"name": "a", "type": "renderTexture", "size": [0, -4]}])", "negative side"},
      {R"([{"name": "a", "type": "texture", "file": "x.png", "colour": 1}])", "unknown key 'colour'"},
  };
  for (const Case& c : cases) {
    const std::string text = std::string(R"({"assets": )") + c.assets + R"(, "objects": []})";
    const Result<int> loaded = SceneLoader::load_text(engine, text, "bad.json", dir.path());
    EXPECT_FALSE(loaded) << "accepted " << c.assets;
    EXPECT_NE(loaded.error().find(c.expect), std::string::npos) << loaded.error();
    // rfind from position 0 can match only at the very start, so the message must open with the
    // source name, while the fragment above may stand anywhere.
    EXPECT_EQ(loaded.error().rfind("bad.json: ", 0), 0u) << loaded.error();
  }
}

}  // namespace
}  // namespace gr
