/*
 * Checks pixel storage and the operations on it: reading back, clearing, releasing, copying,
 * scaling, shading, pooling and saving to PNG. Much of it starts from one small striped texture
 * whose rows differ, so a flipped or shifted row shows up at once. Coordinates count from the
 * bottom left in memory, while PNG files start at the top row. The active render texture is state
 * shared by the whole process, so a test that sets it also clears it or lets the texture go.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/Graphics.h"
#include "platform/render/ImageCodec.h"
#include "platform/render/Material.h"
#include "platform/render/RenderServices.h"
#include "platform/render/ShaderRegistry.h"
#include "platform/render/Snapshot.h"
#include "platform/render/Texture2D.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

// The alpha of 128 makes blue the colour that shows whether a format keeps transparency.
const Rgba8 kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 128};

// A 2 × 3 render texture: bottom row red, middle green, top row blue (half transparent).
RenderTexturePtr striped() {
  auto rt = RenderTexture::create(2, 3);
  // pixels() gives a reference to the texture's own bitmap, so the fills below change the texture
  // itself. The rectangles are x, y, width and height.
  Bitmap& b = rt->pixels();
  b.fill_rect({0, 0, 2, 1}, kRed);
  b.fill_rect({0, 1, 2, 1}, kGreen);
  b.fill_rect({0, 2, 2, 1}, kBlue);
  return rt;
}

TEST(Texture, ReadBackGivesRowsFromTheBottomUp) {
  auto rt = striped();
  auto rgba = Texture2D::create(2, 3, TextureFormat::RGBA32);
  // This form of read_pixels takes no source and reads the active texture, so it must be set
  // first. It is cleared again afterwards to leave nothing behind for other tests.
  RenderTexture::set_active(rt);
  rgba->read_pixels({0, 0, 2, 3}, 0, 0);
  RenderTexture::set_active(nullptr);
  rgba->apply();
  const auto px = rgba->get_pixels32();
  ASSERT_EQ(px.size(), 6u);
  EXPECT_EQ(px[0], kRed);  // first pixel: bottom-left
  // The index is y × width + x, so 2 is the pixel (0, 1) and 5 is (1, 2).
  EXPECT_EQ(px[2], kGreen);
  EXPECT_EQ(px[5], kBlue);  // last pixel: top-right
  // RGB24: three bytes a pixel, same order, alpha dropped (stored opaque).
  auto rgb = Texture2D::create(2, 3, TextureFormat::RGB24);
  rgb->read_pixels(*rt, {0, 0, 2, 3}, 0, 0);
  const auto raw = rgb->raw_data();
  // 2 × 3 pixels at three bytes each.
  ASSERT_EQ(raw.size(), 18u);
  EXPECT_EQ((std::vector<std::uint8_t>(raw.begin(), raw.begin() + 3)), (std::vector<std::uint8_t>{255, 0, 0}));
  EXPECT_EQ((std::vector<std::uint8_t>(raw.end() - 3, raw.end())), (std::vector<std::uint8_t>{0, 0, 255}));
  EXPECT_EQ(rgb->get_pixel(0, 2).a, 255);
  // PNG files hold the top row first.
  const auto top_down = rt->pixels().top_down_bytes();
  EXPECT_EQ(top_down[2], 255);  // blue of the top row
  EXPECT_EQ(top_down[3], 128);
}

TEST(Texture, ReadPixelsRefusesRectanglesOutsideEitherTexture) {
  auto rt = striped();
  auto t = Texture2D::create(2, 2);
  // Three rows are asked for, but the target has two.
  EXPECT_THROW(t->read_pixels(*rt, {0, 0, 2, 3}, 0, 0), RenderError);  // does not fit
  // x 1 plus width 2 gives 3, past the source width of 2.
  EXPECT_THROW(t->read_pixels(*rt, {1, 0, 2, 2}, 0, 0), RenderError);  // outside the source
  // Sums that overflow an int are refused too, not wrapped round into range.
  constexpr int kMax = std::numeric_limits<int>::max();
  // Added as ints, 1 + kMax would wrap to a negative number and slip under a plain comparison with
  // the width.
  EXPECT_THROW(t->read_pixels(*rt, {1, 0, kMax, 1}, 0, 0), RenderError);
  EXPECT_THROW(t->read_pixels(*rt, {0, 0, 1, 1}, kMax, 0), RenderError);
  EXPECT_THROW(t->read_pixels(*rt, {0, 0, 1, 1}, 0, kMax), RenderError);
  RenderTexture::set_active(nullptr);
  EXPECT_THROW(t->read_pixels({0, 0, 1, 1}, 0, 0), RenderError);      // nothing active
  // A valid read still works after the refusals. It starts at source row 1, so the green row lands
  // in row 0 of the target.
  t->read_pixels(*rt, {0, 1, 2, 2}, 0, 0);
  EXPECT_EQ(t->get_pixel(0, 0), kGreen);
}

TEST(Texture, ActiveRenderTextureIsHeldWeakly) {
  auto rt = striped();
  RenderTexture::set_active(rt);
  EXPECT_EQ(RenderTexture::active(), rt);
  // This was the last strong reference, so the weakly held active entry has nothing left to
  // return.
  rt.reset();
  EXPECT_EQ(RenderTexture::active(), nullptr);
}

TEST(Texture, ReleasedRenderTexturesComeBackBlank) {
  auto rt = striped();
  // Release drops the pixels but keeps the size; the next call of pixels() makes them again as
  // transparent black.
  rt->release();
  EXPECT_FALSE(rt->is_created());
  EXPECT_EQ(rt->width(), 2);
  EXPECT_EQ(rt->pixels().at(0, 0), (Rgba8{0, 0, 0, 0}));
  EXPECT_THROW(RenderTexture::create(4, 4, 8), RenderError);
  EXPECT_THROW(RenderTexture::create(20000, 4), RenderError);
}

// A clear before the pixels are made only notes the colour (the headless screen is cleared and
// never drawn): whatever reads the texture next sees exactly what a clear in place gives.
TEST(Texture, AClearBeforeThePixelsAreMadeReadsLikeOneAfter) {
  const Color opaque{0, 0, 0, 1}, see_through{1, 0, 0, 0.5f};
  // Both routes have to agree: with false the clear comes before there are pixels, with true it
  // works on pixels already made.
  for (const bool made_first : {false, true}) {
    for (const Color colour : {opaque, see_through}) {
      auto rt = RenderTexture::create(3, 2);
      if (made_first) (void)rt->pixels();
      // Taken after the pixels may have been made, so that the increase checked below is due to
      // the clear alone.
      const std::uint64_t version = rt->version();
      rt->clear(colour);
      EXPECT_TRUE(rt->is_created());
      EXPECT_GT(rt->version(), version) << "caches must see the clear";
      // The cast picks the const pixels() of the base class, so a read through that access must
      // honour a noted colour too. (2, 1) is the far corner of the 3 × 2 texture.
      EXPECT_EQ(static_cast<const Texture&>(*rt).pixels().at(2, 1), to_rgba8(colour));
      const Bitmap& premultiplied = rt->premultiplied();
      // Only alpha is compared, because premultiplying scales the colour channels and leaves alpha
      // as it was.
      EXPECT_EQ(premultiplied.at(0, 0).a, to_rgba8(colour).a);
      rt->clear({0, 1, 0, 1});  // a second clear, now in place
      EXPECT_EQ(rt->pixels().at(1, 0), (Rgba8{0, 255, 0, 255}));
      rt->release();
      EXPECT_EQ(rt->pixels().at(0, 0), (Rgba8{0, 0, 0, 0})) << "released, the noted colour goes too";
    }
  }
  auto tex = Texture2D::create(2, 2, TextureFormat::RGBA32, false);
  tex->fill({9, 9, 9, 255});
  // The answer has to follow the latest fill: alpha 255 counts as opaque, and one step less does
  // not.
  EXPECT_TRUE(tex->known_opaque());
  tex->fill({9, 9, 9, 254});
  EXPECT_FALSE(tex->known_opaque());
}

TEST(Graphics, CopyNeedsEqualSizesAndBlitScales) {
  auto rt = striped();
  auto same = RenderTexture::create(2, 3);
  Graphics::copy_texture(*rt, *same);
  EXPECT_EQ(same->pixels(), rt->pixels());
  auto small = RenderTexture::create(1, 1);
  EXPECT_THROW(Graphics::copy_texture(*rt, *small), RenderError);
  // Twice the source height, so each source row covers two target rows and row 5 comes from the
  // blue row 2.
  auto tall = RenderTexture::create(2, 6);
  Graphics::blit(*rt, *tall);
  EXPECT_EQ(tall->pixels().at(0, 0), kRed);
  EXPECT_EQ(tall->pixels().at(1, 5), kBlue);
  // A blit onto itself works through a copy.
  Graphics::blit(*tall, *tall);
  EXPECT_EQ(tall->pixels().at(1, 5), kBlue);
}

TEST(Graphics, GrayScaleMaterialMixesTowardsLuminance) {
  auto shader = ShaderRegistry::instance().require(ShaderRegistry::kGrayScale);
  // A negative index would mean that the shader has no such property.
  ASSERT_TRUE(shader->property_index("_LuminosityAmount") >= 0);
  auto src = RenderTexture::create(1, 1);
  src->pixels().at(0, 0) = {255, 0, 0, 255};
  auto dst = RenderTexture::create(1, 1);
  Material m(shader);
  EXPECT_FLOAT_EQ(m.get_float("_LuminosityAmount"), 1);
  Graphics::blit(*src, *dst, &m);
  EXPECT_EQ(dst->pixels().at(0, 0), (Rgba8{76, 76, 76, 255}));  // 0.299 × 255
  m.set_float("_LuminosityAmount", 0);
  Graphics::blit(*src, *dst, &m);
  EXPECT_EQ(dst->pixels().at(0, 0), (Rgba8{255, 0, 0, 255}));
  m.set_float("_LuminosityAmount", 0.5f);
  Graphics::blit(*src, *dst, &m);
  // Halfway between the colour and its grey of about 76.2: red is (255 + 76.2) / 2, rounded to
  // 166, and the other channels are 76.2 / 2, rounded to 38.
  EXPECT_EQ(dst->pixels().at(0, 0), (Rgba8{166, 38, 38, 255}));
  // An unknown property is passed over and reads as 0, whereas an unknown shader name throws.
  m.set_float("_NoSuchProperty", 3);  // ignored
  EXPECT_FALSE(m.has_property("_NoSuchProperty"));
  EXPECT_FLOAT_EQ(m.get_float("_NoSuchProperty"), 0);
  EXPECT_THROW(ShaderRegistry::instance().require("No/Such"), RenderError);
}

TEST(RenderTexturePool, ReusesHandedBackTexturesOfTheSameSize) {
  // Declared before the pool is used, so that the warnings provoked below are collected.
  LogCapture log;
  RenderTexturePool pool;
  auto a = pool.get_temporary(64, 32, 24);
  EXPECT_TRUE(a->is_temporary());
  EXPECT_EQ(a->depth(), 24);
  pool.release_temporary(a);
  // The test still holds a, so the loan goes on after the returned pointer is dropped and a can be
  // handed back once more.
  EXPECT_EQ(pool.get_temporary(64, 32, 24), a);
  EXPECT_NE(pool.get_temporary(64, 32, 0), a);  // another depth
  pool.release_temporary(a);
  pool.release_temporary(a);  // twice
  EXPECT_TRUE(log.contains(LogLevel::Warning, "not on loan"));
  pool.release_temporary(RenderTexture::create(4, 4));
  EXPECT_EQ(log.count(LogLevel::Warning), 2u);
  // Free textures go after kIdleFrames frames without use.
  EXPECT_EQ(pool.free_count(), 1u);
  // Only a is free here: the texture of the other depth was dropped without being handed back, and
  // the two refused releases added nothing. The loop runs kIdleFrames + 1 times, one frame past
  // the limit.
  for (int i = 0; i <= RenderTexturePool::kIdleFrames; ++i) pool.end_frame();
  EXPECT_EQ(pool.free_count(), 0u);
  // A loaned texture whose holders let go is simply gone.
  { auto b = pool.get_temporary(8, 8); }
  EXPECT_EQ(pool.loaned_count(), 0u);
}

TEST(Screen, DefaultsToAPhoneAndSnapshotsToPng) {
  testing::TempFolder dir;
  Engine engine;
  // Must come before the lookup of Screen, which is one of the services it installs.
  RenderServices::install(engine);
  Screen& screen = engine.service<Screen>();
  EXPECT_EQ(screen.width(), 1080);
  EXPECT_EQ(screen.height(), 1920);
  EXPECT_FLOAT_EQ(screen.dpi(), 420);
  screen.set_resolution(720, 1280, true);
  EXPECT_EQ(screen.framebuffer()->width(), 720);
  EXPECT_TRUE(screen.full_screen());
  // The refused size leaves the screen as it was, which the width of 720 in the saved picture
  // confirms.
  EXPECT_THROW(screen.set_resolution(0, 10, false), RenderError);
  screen.framebuffer()->pixels().at(0, 1279) = {1, 2, 3, 255};  // top-left
  ASSERT_TRUE(save_screen_png(engine, dir / "screen.png").ok());
  Result<DecodedPicture> d = ImageCodec::decode_file(dir / "screen.png");
  ASSERT_TRUE(d.ok()) << d.error();
  EXPECT_EQ(d.value().bitmap.width(), 720);
  // Saving puts the top row first and decoding turns it back, so the pixel returns at the same
  // coordinates; y 1279 is the top row of 1280.
  EXPECT_EQ(d.value().bitmap.at(0, 1279), (Rgba8{1, 2, 3, 255}));
  // A texture without pixels can be created, but saving it gives an error instead of an empty
  // file.
  EXPECT_NE(save_texture_png(*RenderTexture::create(0, 0), dir / "empty.png").error().find("it is empty (0 pixels)"), std::string::npos);
}

}  // namespace
}  // namespace gr
