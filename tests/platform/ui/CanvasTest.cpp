/*
 * Renders small scenes and compares exact pixels, to pin down how canvases, images, cameras and
 * layers combine. Most tests build a UiScene, place boxes, step the engine and then read the
 * screen through picture() or at(). The WorldCanvas fixture reads a camera's target texture
 * instead, with a world-space canvas sized so that one unit is one pixel. Changes to objects show
 * up in the pixels only after another step, except where a camera is told to render directly.
 */
#include <gtest/gtest.h>

#include "platform/engine/ObjectLayers.h"

#include <cmath>

#include "platform/render/Camera.h"
#include "platform/render/ShaderRegistry.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/RawImage.h"
#include "UiTestSupport.h"

namespace gr {
namespace {

const Rgba8 kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kBlack{0, 0, 0, 255};

TEST(Canvas, OverlayCanvasCoversTheScreenOnePixelAUnit) {
  testing::UiScene s(8, 5);
  s.box("A", 1, 1, 3, 2, {1, 0, 0, 1});
  s.engine.step();
  // Rows are printed from the top down while y counts upwards, so the box with y 1 and height 2
  // fills the third and fourth of the five lines.
  EXPECT_EQ(s.picture({{kRed, '#'}}),
            "........\n"
            "........\n"
            ".###....\n"
            ".###....\n"
            "........\n");
  // The canvas follows the screen's size.
  EXPECT_FLOAT_EQ(s.canvas_object->transform().rect_size().x, 8);
  s.engine.service<Screen>().set_resolution(10, 6, false);
  // The new resolution reaches the canvas rectangle with this step, so the size is read after it.
  s.engine.step();
  EXPECT_FLOAT_EQ(s.canvas_object->transform().rect_size().x, 10);
  EXPECT_EQ(s.at(1, 1), kRed);
}

TEST(Canvas, ChildOrderIsDrawOrderAndInactiveObjectsAreNotDrawn) {
  testing::UiScene s(6, 3);
  auto& a = s.box("A", 0, 0, 4, 3, {1, 0, 0, 1});
  s.box("B", 2, 0, 4, 3, {0, 0, 1, 1});
  s.engine.step();
  EXPECT_EQ(s.picture({{kRed, 'r'}, {kBlue, 'b'}}), "rrbbbb\nrrbbbb\nrrbbbb\n");
  // A covers columns 0 to 3 and B columns 2 to 5. Whichever is the later sibling owns the shared
  // columns 2 and 3.
  a.game_object().set_as_last_sibling();  // brought to the front
  s.engine.step();
  EXPECT_EQ(s.picture({{kRed, 'r'}, {kBlue, 'b'}}), "rrrrbb\nrrrrbb\nrrrrbb\n");
  a.game_object().set_active(false);
  s.engine.step();
  EXPECT_EQ(s.picture({{kRed, 'r'}, {kBlue, 'b'}}), "..bbbb\n..bbbb\n..bbbb\n");
}

TEST(Canvas, RotationAboutTheViewAxisAndScaleOfElements) {
  testing::UiScene s(8, 8);
  auto& bar = s.element("Bar", 4, 4, 4, 2);
  RectLayout& r = bar.transform().rect();
  // With the pivot in the middle, (4, 4) is the bar's centre. Turned by 90 degrees, the 4 by 2 bar
  // covers columns 3 and 4 and rows 2 to 5.
  r.pivot = {0.5f, 0.5f};
  bar.add_component<Image>().color = {1, 0, 0, 1};
  bar.transform().set_local_euler({0, 0, 90});
  s.engine.step();
  EXPECT_EQ(s.picture({{kRed, '#'}}),
            "........\n"
            "........\n"
            "...##...\n"
            "...##...\n"
            "...##...\n"
            "...##...\n"
            "........\n"
            "........\n");
  bar.transform().set_local_euler({0, 0, 0});
  bar.transform().set_local_scale({0.5f, 2, 1});  // 2 wide, 4 high about its centre
  s.engine.step();
  EXPECT_EQ(s.picture({{kRed, '#'}}),
            "........\n"
            "........\n"
            "...##...\n"
            "...##...\n"
            "...##...\n"
            "...##...\n"
            "........\n"
            "........\n");
}

TEST(Canvas, SemiTransparentElementsCompositeOverWhatIsBehind) {
  // 60 % red over a blue box.
  testing::UiScene t(1, 1);
  t.box("Back", 0, 0, 1, 1, {0, 0, 1, 1});
  t.box("Front", 0, 0, 1, 1, {1, 0, 0, 0.6f});
  t.engine.step();
  // Red is 0.6 * 255 = 153 and the blue behind keeps 0.4 * 255 = 102; the result stays opaque.
  EXPECT_EQ(t.at(0, 0), (Rgba8{153, 0, 102, 255}));
}

TEST(Canvas, ImagesShowSpritesAndRawImagesShowTextures) {
  testing::UiScene s(4, 2);
  auto tex = Texture2D::create(2, 1);
  tex->set_pixel(0, 0, {10, 20, 30, 255});
  tex->set_pixel(1, 0, {40, 50, 60, 255});
  // Point sampling returns whole texels. Blending between the two would give in-between colours
  // and break the exact comparisons below.
  tex->filter_mode = FilterMode::Point;
  auto& img = s.box("Img", 0, 0, 2, 1, {1, 1, 1, 1});
  img.sprite = Sprite::create(tex, {1, 0, 1, 1});  // only the right texel
  auto& raw = s.element("Raw", 2, 0, 2, 2).add_component<RawImage>();
  raw.texture = tex;
  s.engine.step();
  EXPECT_EQ(s.at(0, 0), (Rgba8{40, 50, 60, 255}));
  EXPECT_EQ(s.at(1, 0), (Rgba8{40, 50, 60, 255}));
  // The raw image stretches the 2 by 1 texture over 2 by 2 pixels, so column 2 shows the left
  // texel and column 3 the right one, in both rows.
  EXPECT_EQ(s.at(2, 1), (Rgba8{10, 20, 30, 255}));
  EXPECT_EQ(s.at(3, 0), (Rgba8{40, 50, 60, 255}));
  // A tint multiplies.
  img.color = {0.5f, 1, 1, 1};
  s.engine.step();
  // Red is 40 * 0.5 = 20, while green and blue are multiplied by 1 and keep 50 and 60.
  EXPECT_EQ(s.at(0, 0), (Rgba8{20, 50, 60, 255}));
}

// The recording set-up: a camera far from the on-screen UI sees a world-space canvas head-on.
struct WorldCanvas : ::testing::Test {
  testing::UiScene s{4, 4};
  // Both pointers refer to components held by objects of s.engine, so they are valid only as long
  // as the scene. GoogleTest builds a new fixture for each test, so changes to them do not carry
  // over.
  Camera* cam = nullptr;
  Canvas* world = nullptr;
  void SetUp() override {
    GameObject& cam_object = s.engine.create_object("RecordingCamera");
    cam = &cam_object.add_component<Camera>();
    cam->target_texture = RenderTexture::create(16, 9);
    cam->orthographic_size = 4.5f;  // 9 units high: one unit a pixel
    cam->background_color = {0, 0, 0, 1};
    cam_object.transform().set_local_position({5000, 0, 0});
    GameObject& canvas_object = s.engine.create_object("PlayCanvas");
    world = &canvas_object.add_component<Canvas>();
    world->set_render_mode(RenderMode::WorldSpace);
    world->world_camera = cam;
    RectLayout& r = canvas_object.transform().rect();
    r.size_delta = {16, 9};
    // The canvas shares the camera's x and y and lies 10 units in front of it. Being 16 by 9 like
    // the target, it fills the picture, so positions on it are also pixel positions.
    canvas_object.transform().set_local_position({5000, 0, 10});
    s.box("Item", 2, 1, 3, 2, {1, 0, 0, 1}, &canvas_object);
  }
};

TEST_F(WorldCanvas, TheCanvasCameraDrawsItIntoItsTarget) {
  s.engine.step();
  const Bitmap& b = cam->target_texture->pixels();
  int red = 0;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 16; ++x) red += b.at(x, y) == kRed;
  // The item is 3 by 2, hence 6 pixels. Counting over the whole target also catches red drawn
  // anywhere else, which the corner checks below would miss.
  EXPECT_EQ(red, 6);
  EXPECT_EQ(b.at(2, 1), kRed);
  EXPECT_EQ(b.at(4, 2), kRed);
  EXPECT_EQ(b.at(5, 2), kBlack);
  // It is not on the screen, and a camera without the canvas as its own does not draw it.
  EXPECT_NE(s.at(0, 0), kRed);
  world->world_camera = nullptr;
  s.engine.step();
  // b is a reference to the target's bitmap, so it shows the new frame, in which only the
  // background colour was drawn.
  EXPECT_EQ(b.at(2, 1), kBlack);
}

TEST_F(WorldCanvas, CanvasesBehindTheCameraAreNotDrawn) {
  world->transform().set_local_position({5000, 0, -10});
  s.engine.step();
  EXPECT_EQ(cam->target_texture->pixels().at(2, 1), kBlack);
}

TEST_F(WorldCanvas, RenderWithShaderDrawsThroughTheReplacementOnce) {
  // No step comes first: the call draws into the target by itself. The step after it gives plain
  // red again, so the replacement shader does not stay on the camera.
  cam->render_with_shader(ShaderRegistry::instance().require(ShaderRegistry::kGrayScale));
  EXPECT_EQ(cam->target_texture->pixels().at(2, 1), (Rgba8{76, 76, 76, 255}));
  s.engine.step();
  EXPECT_EQ(cam->target_texture->pixels().at(2, 1), kRed);
}

TEST_F(WorldCanvas, ACaptureTextureNeverGetsTheEditorOnlyLayerAndTheMaskLeavesOutWhatItLacks) {
  GameObject& handle = s.engine.create_object("Handle", &world->game_object());
  handle.set_layer(kEditorOnlyLayer);
  RectLayout& r = handle.transform().rect();
  // With anchors and pivot in the lower-left corner, anchored_position is that corner, so the
  // handle covers columns 10 and 11 and rows 5 and 6. The 1 by 1 dot hides only (10, 5), leaving
  // (11, 6) to show the handle.
  r.anchor_min = r.anchor_max = {0, 0};
  r.pivot = {0, 0};
  r.anchored_position = {10, 5};
  r.size_delta = {2, 2};
  handle.add_component<Image>().color = {0, 0, 1, 1};
  // A child on the default layer goes with its editor-only parent.
  s.box("Dot", 0, 0, 1, 1, {0, 1, 0, 1}, &handle);
  const Rgba8 blue{0, 0, 255, 255}, green{0, 255, 0, 255};
  s.engine.step();
  EXPECT_EQ(cam->target_texture->pixels().at(10, 5), green) << "an ordinary texture shows it";
  EXPECT_EQ(cam->target_texture->pixels().at(11, 6), blue);
  // The flag sits on the texture, so the same camera and scene give a different picture once the
  // target is a capture.
  cam->target_texture->capture = true;
  s.engine.step();
  EXPECT_EQ(cam->target_texture->pixels().at(10, 5), kBlack) << "a capture never does";
  EXPECT_EQ(cam->target_texture->pixels().at(11, 6), kBlack);
  EXPECT_EQ(cam->target_texture->pixels().at(2, 1), kRed) << "the composition is there";
  // The culling mask: an item on a layer the camera does not draw is left out with its subtree.
  cam->target_texture->capture = false;
  s.engine.find_object("PlayCanvas/Item")->set_layer(3);
  // All bits but number 3 stay set, so the item disappears while the handle, on another layer, is
  // still drawn.
  cam->culling_mask = ~layer_bit(3);
  s.engine.step();
  EXPECT_EQ(cam->target_texture->pixels().at(2, 1), kBlack);
  EXPECT_EQ(cam->target_texture->pixels().at(11, 6), blue);
  // The handle's own layer is still in the mask, yet it vanishes, because a layer left out at the
  // canvas takes everything below it along.
  cam->culling_mask = ~layer_bit(kDefaultLayer);
  s.engine.step();
  EXPECT_EQ(cam->target_texture->pixels().at(11, 6), kBlack) << "the canvas itself is on the default layer";
}

TEST(ObjectLayers, ALayerIsANumberFrom0To31OrAName) {
  Engine engine;
  GameObject& o = engine.create_object("O");
  EXPECT_EQ(o.layer(), kDefaultLayer);
  o.set_layer(31);
  EXPECT_EQ(o.layer(), 31);
  EXPECT_THROW(o.set_layer(32), std::invalid_argument);
  EXPECT_THROW(o.set_layer(-1), std::invalid_argument);
  EXPECT_EQ(layer_named("EditorOnly"), kEditorOnlyLayer);
  EXPECT_EQ(layer_named("UI"), kUiLayer);
  // Names are matched with their case, and an unknown one gives no layer instead of falling back
  // to the default.
  EXPECT_EQ(layer_named("editoronly"), std::nullopt);
}

}  // namespace
}  // namespace gr
