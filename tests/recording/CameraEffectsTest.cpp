// The camera image effects: the grey copy into a raw image (TestRenderImage) and the material pass
// (DummyEffect), on a camera that clears to a solid colour.
#include <gtest/gtest.h>

#include "app/Registration.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderServices.h"
#include "platform/render/ShaderRegistry.h"
#include "platform/ui/RawImage.h"
#include "recording/DummyEffect.h"
#include "recording/TestRenderImage.h"

namespace gr {
namespace {

constexpr Color kRed{1, 0, 0, 1};

// A camera clearing to red into a 4 x 4 texture, beside a raw image with a texture of its own.
// Tests add their effect before the first step, so its settings are in place when it first runs.
struct CameraEffects : ::testing::Test {
  CameraEffects() {
    app::register_all_types();
    RenderServices::install(engine);
    GameObject& camera_object = engine.create_object("Cam");
    camera = &camera_object.add_component<Camera>();
    camera->background_color = kRed;
    camera->target_texture = RenderTexture::create(4, 4);
    output = &engine.create_object("Out").add_component<RawImage>();
    output->texture = RenderTexture::create(4, 4);
    // A blue mark that survives as long as nothing draws over the texture. The pixel() helpers
    // read (1, 1) instead, which stays transparent until something is drawn.
    output->texture->pixels().at(0, 0) = Rgba8{0, 0, 255, 255};
  }
  static Rgba8 pixel(const TexturePtr& texture) { return texture->pixels().at(1, 1); }
  static Rgba8 pixel(const RenderTexturePtr& texture) { return texture->pixels().at(1, 1); }
  TestRenderImage& grey() {
    auto& effect = camera->game_object().add_component<TestRenderImage>();
    effect.current_shader = ShaderRegistry::instance().require(ShaderRegistry::kGrayScale);
    effect.output_image = &output->game_object();
    return effect;
  }

  Engine engine;
  Camera* camera = nullptr;
  RawImage* output = nullptr;
};

TEST_F(CameraEffects, TheGreyPictureGoesToTheRawImageAndTheCameraKeepsItsOwn) {
  grey();
  engine.step();
  const Rgba8 out = pixel(output->texture);
  EXPECT_EQ(out.r, out.g);
  EXPECT_EQ(out.g, out.b);
  // 0.299 * 255 = 76.2, so 75 to 78 pass.
  EXPECT_NEAR(out.r, 0.299 * 255, 2);  // Rec. 601 luminance of red
  // The grey version goes to the raw image alone; the camera's own target must still be pure red.
  const Rgba8 own = pixel(camera->target_texture);
  EXPECT_EQ(own.r, 255);
  EXPECT_EQ(own.g, 0);
}

TEST_F(CameraEffects, AnAmountOfTwoIsClampedToOneOnTheFirstFrameAndZeroKeepsTheColours) {
  TestRenderImage& effect = grey();
  effect.gray_scale_amount = 2;
  engine.step();
  // The clamped value is written back to the field, so a caller reads 1 here, not the 2 it set.
  EXPECT_EQ(effect.gray_scale_amount, 1);
  effect.gray_scale_amount = 0;
  engine.step();
  // With amount 0 the effect still draws to the raw image, but red comes through unchanged.
  EXPECT_EQ(pixel(output->texture).r, 255);
  EXPECT_EQ(pixel(output->texture).g, 0);
}

TEST_F(CameraEffects, WithoutAShaderItIsAPlainCopyAndTheRawImageIsUntouched) {
  auto& effect = camera->game_object().add_component<TestRenderImage>();
  effect.output_image = &output->game_object();
  engine.step();
  EXPECT_EQ(pixel(camera->target_texture).r, 255);
  // The blue mark and the transparent pixel together show that nothing was drawn to the raw image,
  // while the camera's target still got its red.
  EXPECT_EQ(output->texture->pixels().at(0, 0).b, 255);
  EXPECT_EQ(pixel(output->texture).a, 0);
  EXPECT_EQ(effect.curMaterial, nullptr);
}

TEST_F(CameraEffects, ReEnablingMakesANewMaterialOnTheNextRender) {
  TestRenderImage& effect = grey();
  engine.step();
  ASSERT_NE(effect.curMaterial, nullptr);
  // A weak pointer does not keep the material alive, so its expiry proves that disabling released
  // the last reference. Comparing addresses would prove little, as a new material may land where
  // the old one was.
  const std::weak_ptr<Material> first_alive = effect.curMaterial;
  effect.set_enabled(false);
  EXPECT_EQ(effect.curMaterial, nullptr);
  EXPECT_TRUE(first_alive.expired());
  effect.set_enabled(true);
  // Enabling is followed by a step because the material is made while rendering.
  engine.step();
  ASSERT_NE(effect.curMaterial, nullptr);
}

TEST_F(CameraEffects, WithoutImageEffectsOrWithAnUnsupportedShaderItDisablesItself) {
  // Set before the effect is added, so its first frame already finds image effects missing.
  engine.service<GraphicsDevice>().set_supports_image_effects(false);
  TestRenderImage& effect = grey();
  engine.step();
  EXPECT_FALSE(effect.enabled());
  EXPECT_EQ(pixel(output->texture).a, 0);

  // Support is switched back on so that the shader is the sole reason left for the second effect
  // to disable itself.
  engine.service<GraphicsDevice>().set_supports_image_effects(true);
  auto unsupported = Shader::create("Test/Unsupported", {{"_LuminosityAmount", 1}}, {});
  unsupported->set_supported(false);
  auto& second = engine.create_object("Cam2").add_component<TestRenderImage>();
  second.current_shader = unsupported;
  engine.step();
  EXPECT_FALSE(second.enabled());
}

TEST_F(CameraEffects, DummyEffectDrawsThePictureThroughItsMaterial) {
  auto& effect = camera->game_object().add_component<DummyEffect>();
  effect.material = Material::create(ShaderRegistry::instance().require(ShaderRegistry::kGrayScale));
  engine.step();
  // Unlike TestRenderImage, this effect changes the camera's own picture. No amount is set, so the
  // shader's default already gives full grey.
  const Rgba8 own = pixel(camera->target_texture);
  EXPECT_EQ(own.r, own.g);
  EXPECT_NEAR(own.r, 0.299 * 255, 2);
}

}  // namespace
}  // namespace gr
