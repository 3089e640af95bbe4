#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Reflection.h"
#include "platform/render/Camera.h"
#include "platform/render/Graphics.h"
#include "platform/render/ReadsRenderImage.h"
#include "platform/render/RenderLayer.h"
#include "platform/render/RenderServices.h"
#include "platform/render/ShaderRegistry.h"

namespace gr {
namespace {

// Paints one pixel per camera render so tests can see what the camera drew, and remembers the
// replacement shader it was asked to use.
class MarkerLayer : public RenderLayer {
 public:
  void draw_camera(Camera& camera, RenderTexture& target, const ShaderPtr& replacement) override {
    target.pixels().at(0, 0) = mark;
    seen.push_back(&camera);
    replacements.push_back(replacement.get());
  }
  void draw_overlay(RenderTexture& screen) override { screen.pixels().at(1, 0) = {9, 9, 9, 255}; ++overlays; }
  Rgba8 mark{200, 100, 50, 255};
  std::vector<Camera*> seen;
  std::vector<const Shader*> replacements;
  int overlays = 0;
};

// Records what the after-render hooks see; reads `source`, so it gets a copy of the target.
class HookProbe : public Component, public ReadsRenderImage {
 public:
  void on_post_render(Camera& c) override { post_render_camera = &c; }
  void on_render_image(RenderTexture& source, RenderTexture& destination) override {
    source_pixel = source.pixels().at(0, 0);
    destination_pixel = destination.pixels().at(0, 0);
    destination_ptr = &destination;
    if (overwrite) Graphics::blit(source, destination, nullptr), destination.pixels().at(0, 0) = {1, 1, 1, 255};
  }
  Camera* post_render_camera = nullptr;
  Rgba8 source_pixel{}, destination_pixel{};
  RenderTexture* destination_ptr = nullptr;
  bool overwrite = false;
};

struct CameraFixture : ::testing::Test {
  Engine engine;
  MarkerLayer layer;
  void SetUp() override {
    RenderServices::install(engine, {8, 4, 160});
    engine.service<RenderPipeline>().add_layer(layer);
  }
  void TearDown() override { engine.service<RenderPipeline>().remove_layer(layer); }
};

TEST_F(CameraFixture, HooksRunAfterTheTargetHoldsThisFramesPicture) {
  auto& obj = engine.create_object("Cam");
  auto& cam = obj.add_component<Camera>();
  cam.target_texture = RenderTexture::create(4, 4);
  cam.background_color = {0, 0, 1, 1};
  auto& probe = obj.add_component<HookProbe>();
  engine.step();
  EXPECT_EQ(probe.post_render_camera, &cam);
  EXPECT_EQ(probe.destination_ptr, cam.target_texture.get());
  EXPECT_EQ(probe.destination_pixel, layer.mark);  // the target already holds the frame
  EXPECT_EQ(probe.source_pixel, layer.mark);
  EXPECT_EQ(cam.target_texture->pixels().at(3, 3), (Rgba8{0, 0, 255, 255}));  // cleared with the colour
  // A hook that writes the destination has the last word.
  probe.overwrite = true;
  engine.step();
  EXPECT_EQ(cam.target_texture->pixels().at(0, 0), (Rgba8{1, 1, 1, 255}));
  // The temporary source went back to the pool.
  EXPECT_EQ(engine.service<RenderTexturePool>().loaned_count(), 0u);
}

// A hook that does not declare it reads the source (the GIF recorder, the video camera input) gets
// the target itself: no copy, no pooled texture.
class PlainHook : public Component {
 public:
  void on_render_image(RenderTexture& source, RenderTexture& destination) override {
    source_ptr = &source;
    destination_ptr = &destination;
    loaned = service<RenderTexturePool>().loaned_count();
  }
  RenderTexture* source_ptr = nullptr;
  RenderTexture* destination_ptr = nullptr;
  std::size_t loaned = 99;
};

TEST_F(CameraFixture, HooksThatDoNotReadTheSourceGetTheTargetItselfAndNoCopy) {
  auto& obj = engine.create_object("Cam");
  auto& cam = obj.add_component<Camera>();
  cam.target_texture = RenderTexture::create(4, 4);
  auto& hook = obj.add_component<PlainHook>();
  engine.step();
  EXPECT_EQ(hook.destination_ptr, cam.target_texture.get());
  EXPECT_EQ(hook.source_ptr, cam.target_texture.get());
  EXPECT_EQ(hook.loaned, 0u);
  EXPECT_EQ(engine.service<RenderTexturePool>().free_count(), 0u);
  // One component on the object that reads it gives every hook there the copy.
  auto& probe = obj.add_component<HookProbe>();
  engine.step();
  EXPECT_NE(hook.source_ptr, cam.target_texture.get());
  EXPECT_EQ(hook.loaned, 1u);
  EXPECT_EQ(probe.source_pixel, layer.mark);
}

TEST_F(CameraFixture, ScreenCamerasHookDestinationIsTheScreenAndOverlaysComeLast) {
  auto& obj = engine.create_object("Cam");
  obj.add_component<Camera>();
  auto& probe = obj.add_component<HookProbe>();
  engine.step();
  EXPECT_EQ(probe.destination_ptr, engine.service<Screen>().framebuffer().get());
  EXPECT_EQ(layer.overlays, 1);
  EXPECT_EQ(engine.service<Screen>().framebuffer()->pixels().at(1, 0), (Rgba8{9, 9, 9, 255}));
}

TEST_F(CameraFixture, CamerasRenderInDepthOrderAndOnlyWhenActive) {
  auto& a = engine.create_object("A").add_component<Camera>();
  auto& b = engine.create_object("B").add_component<Camera>();
  auto& c = engine.create_object("C").add_component<Camera>();
  a.depth = 5;
  b.depth = -1;
  c.set_enabled(false);
  engine.step();
  EXPECT_EQ(layer.seen, (std::vector<Camera*>{&b, &a}));
  // Without a camera on it, the screen is cleared to black every frame.
  a.set_enabled(false);
  b.set_enabled(false);
  engine.service<Screen>().framebuffer()->pixels().at(5, 3) = {7, 7, 7, 255};
  engine.step();
  EXPECT_EQ(engine.service<Screen>().framebuffer()->pixels().at(5, 3), (Rgba8{0, 0, 0, 255}));
}

// Without a camera or overlay on it (a headless recording) the screen is not cleared again while
// nothing has written to it; whatever writes to it is cleared away in the next frame as before.
TEST(ScreenClear, AScreenNothingDrawsOnStaysBlackWithoutBeingWrittenEveryFrame) {
  Engine engine;
  RenderServices::install(engine, {8, 4, 160});
  const RenderTexture& screen = *engine.service<Screen>().framebuffer();
  RenderTexture& writable = *engine.service<Screen>().framebuffer();
  const Rgba8 black{0, 0, 0, 255};
  engine.step();
  const std::uint64_t version = screen.version();
  engine.step();
  engine.step();
  EXPECT_EQ(screen.version(), version);
  EXPECT_EQ(screen.pixels().at(3, 2), black);
  writable.pixels().at(3, 2) = {7, 7, 7, 255};
  engine.step();
  EXPECT_EQ(screen.pixels().at(3, 2), black);
  writable.release();  // comes back transparent: must be cleared to opaque black
  engine.step();
  EXPECT_EQ(screen.pixels().at(0, 0), black);
}

// Shows a picture without reading it; says what it needs from unseen renders as told.
class ShowHook : public Component {
 public:
  void on_render_image(RenderTexture&, RenderTexture&) override { ++images; }
  RenderNeed unseen_render_need(const Camera&) const override { return need; }
  void on_render_skipped(Camera&) override { ++skipped; }
  int images = 0, skipped = 0;
  RenderNeed need = RenderNeed::None;
};

// A headless recording drew the hidden screen every frame: its overlays and its plain cameras.
// Unwatched, only what someone reads is drawn: cameras with a target texture, and a screen camera
// whose object carries a hook that reads the picture; watched again, the next frame draws everything.
TEST_F(CameraFixture, AnUnwatchedScreenIsNotDrawnButCapturesStillRender) {
  Screen& screen = engine.service<Screen>();
  auto& plain = engine.create_object("Plain").add_component<Camera>();
  auto& capture = engine.create_object("Capture").add_component<Camera>();
  capture.target_texture = RenderTexture::create(4, 4);
  auto& hooked_object = engine.create_object("Hooked");
  auto& hooked = hooked_object.add_component<Camera>();
  auto& probe = hooked_object.add_component<HookProbe>();
  screen.set_watched(false);
  engine.step();
  EXPECT_EQ(layer.seen, (std::vector<Camera*>{&capture, &hooked}));
  EXPECT_EQ(layer.overlays, 0);
  EXPECT_EQ(probe.post_render_camera, &hooked);
  EXPECT_EQ(capture.target_texture->pixels().at(0, 0), layer.mark);
  hooked_object.set_active(false);
  layer.seen.clear();
  const std::uint64_t version = screen.framebuffer()->version();
  engine.step();
  EXPECT_EQ(layer.seen, (std::vector<Camera*>{&capture}));
  EXPECT_EQ(screen.framebuffer()->version(), version) << "nothing wrote to the screen, not even a clear";
  screen.set_watched(true);
  layer.seen.clear();
  engine.step();
  EXPECT_EQ(layer.seen, (std::vector<Camera*>{&plain, &capture}));
  EXPECT_EQ(layer.overlays, 1);
}

// After a GIF recording its camera drew the whole 1080x1920 screen and blitted the capture onto it
// once a frame while the frames were read back: half the run, for a screen nobody saw. Unwatched,
// each camera does what its components need: nothing, their hooks, or the picture too.
TEST_F(CameraFixture, UnwatchedEachCameraDoesWhatItsComponentsNeed) {
  using Need = Component::RenderNeed;
  struct Case {
    bool into_texture;
    Need need;
    bool draws;
    int images, skipped;
  };
  const std::vector<Case> cases = {
      {false, Need::None, false, 0, 0},   {false, Need::Hooks, false, 0, 1}, {false, Need::Picture, true, 1, 0},
      {true, Need::None, true, 1, 0},     {true, Need::Hooks, false, 0, 1},  {true, Need::Picture, true, 1, 0},
  };
  engine.service<Screen>().set_watched(false);
  for (const Case& c : cases) {
    auto& object = engine.create_object("Camera");
    auto& camera = object.add_component<Camera>();
    if (c.into_texture) camera.target_texture = RenderTexture::create(4, 4);
    auto& hook = object.add_component<ShowHook>();
    hook.need = c.need;
    object.add_component<Component>();  // a component with no hooks changes nothing
    layer.seen.clear();
    engine.step();
    const bool drew = std::find(layer.seen.begin(), layer.seen.end(), &camera) != layer.seen.end();
    EXPECT_EQ(drew, c.draws) << c.into_texture << " " << static_cast<int>(c.need);
    EXPECT_EQ(hook.images, c.images) << c.into_texture << " " << static_cast<int>(c.need);
    EXPECT_EQ(hook.skipped, c.skipped) << c.into_texture << " " << static_cast<int>(c.need);
    engine.destroy(object);
    engine.step();
  }
  engine.service<Screen>().set_watched(true);
  auto& object = engine.create_object("Watched");
  object.add_component<Camera>();
  auto& hook = object.add_component<ShowHook>();
  engine.step();
  EXPECT_EQ(hook.images, 1) << "a watched screen shows every hook's picture";
}

TEST_F(CameraFixture, RenderWithShaderRendersOnceWithTheReplacement) {
  auto& cam = engine.create_object("Cam").add_component<Camera>();
  auto grey = ShaderRegistry::instance().require(ShaderRegistry::kGrayScale);
  cam.render_with_shader(grey, "");
  engine.step();
  ASSERT_EQ(layer.replacements.size(), 2u);
  EXPECT_EQ(layer.replacements[0], grey.get());
  EXPECT_EQ(layer.replacements[1], nullptr);
}

TEST_F(CameraFixture, ProjectsWorldPointsAndCastsRaysBackThroughPixels) {
  auto& obj = engine.create_object("Cam");
  auto& cam = obj.add_component<Camera>();
  cam.target_texture = RenderTexture::create(1280, 720);
  obj.transform().set_local_position({5000, 0, 0});
  // Orthographic, size 360: one world unit a pixel on a 720-pixel target.
  auto p = cam.world_to_pixel({5000 + 100, -50, 10});
  ASSERT_TRUE(p);
  EXPECT_FLOAT_EQ(p->x, 740);
  EXPECT_FLOAT_EQ(p->y, 310);
  EXPECT_FALSE(cam.world_to_pixel({5000, 0, -5}));  // behind the camera
  const Ray r = cam.pixel_to_ray({740, 310});
  EXPECT_NEAR(r.origin.x, 5100, 1e-3);
  EXPECT_NEAR(r.origin.y, -50, 1e-3);
  EXPECT_FLOAT_EQ(r.direction.z, 1);
  // Perspective: the centre pixel looks straight ahead; 60 degrees span the height.
  cam.orthographic = false;
  auto top = cam.world_to_pixel({5000, std::tan(30 * kDegToRad) * 10, 10});
  ASSERT_TRUE(top);
  EXPECT_NEAR(top->y, 720, 1e-2);
  const Ray c = cam.pixel_to_ray({640, 360});
  EXPECT_NEAR(c.direction.z, 1, 1e-6);
}

}  // namespace
}  // namespace gr
