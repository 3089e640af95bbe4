#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/ShaderRegistry.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture2D.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/Text.h"
#include "support/FontFixtures.h"

namespace gr {
namespace {

// A recording camera's view of a world-space canvas: a box that moves, a half-transparent
// picture, a "video" texture, a label and a greyed box. `change(n)` is what frame n changes; every
// frame not listed in kChanged changes nothing.
struct Composition {
  testing::UiScene s{4, 4};
  Camera* camera = nullptr;
  Image* box = nullptr;
  Texture2DPtr picture = Texture2D::create(4, 4);
  Texture2DPtr video = Texture2D::create(4, 4);
  Text* label = nullptr;
  MaterialPtr grey = Material::create(ShaderRegistry::instance().require(ShaderRegistry::kGrayScale));

  explicit Composition(PassReuse reuse) {
    s.engine.service<RenderPipeline>().set_pass_reuse(reuse);
    GameObject& camera_object = s.engine.create_object("RecordingCamera");
    camera = &camera_object.add_component<Camera>();
    camera->target_texture = RenderTexture::create(48, 24);
    camera->orthographic_size = 12;  // one unit a pixel
    camera->background_color = {0.1f, 0.2f, 0.3f, 1};
    camera_object.transform().set_local_position({5000, 0, 0});
    GameObject& canvas_object = s.engine.create_object("PlayCanvas");
    auto& canvas = canvas_object.add_component<Canvas>();
    canvas.set_render_mode(RenderMode::WorldSpace);
    canvas.world_camera = camera;
    canvas_object.transform().rect().size_delta = {48, 24};
    canvas_object.transform().set_local_position({5000, 0, 10});

    box = &s.box("Box", 1, 1, 5, 4, {1, 0.5f, 0, 1}, &canvas_object);
    fill(*picture, 40, 128);
    auto& shown = s.box("Picture", 10, 2, 9, 7, {1, 1, 1, 1}, &canvas_object);
    shown.sprite = Sprite::whole(picture);
    fill(*video, 200, 255);
    auto& screen = s.element("Video", 22, 2, 8, 8, &canvas_object).add_component<RawImage>();
    screen.texture = video;
    label = &s.element("Label", 2, 12, 40, 12, &canvas_object).add_component<Text>();
    label->font = Font::load(testing::kDejaVuSans).value();
    label->font_size = 9;
    label->text = "Ag";
    label->color = {1, 1, 1, 0.8f};
    s.box("Grey", 34, 2, 6, 6, {0.9f, 0.2f, 0.1f, 1}, &canvas_object).material = grey;
  }

  static void fill(Texture2D& t, int base, std::uint8_t alpha) {
    std::vector<Rgba8> pixels;
    for (int i = 0; i < t.width() * t.height(); ++i)
      pixels.push_back({static_cast<std::uint8_t>(base + i), static_cast<std::uint8_t>(3 * i), 90, alpha});
    t.set_pixels32(pixels);
    t.apply();
  }

  void change(int frame) {
    if (frame < 6) box->transform().rect().anchored_position = {1.0f + static_cast<float>(frame) * 1.5f, 1};
    if (frame == 10) fill(*video, 17, 255);         // a new video frame, nothing else
    if (frame == 13) label->text = "Ah";            // a glyph the atlas did not have
    if (frame == 16) grey->set_float("_LuminosityAmount", 0.5f);
    if (frame == 18) camera->target_texture->pixels().at(0, 0) = {255, 255, 255, 255};  // another writer
    if (frame == 20) picture->set_pixel(1, 1, {0, 255, 0, 200});
  }
  static bool changes(int frame) {
    return frame < 6 || frame == 10 || frame == 13 || frame == 16 || frame == 18 || frame == 20;
  }

  std::vector<Bitmap> record(int frames) {
    std::vector<Bitmap> out;
    const RenderTexture& target = *camera->target_texture;  // read without counting as a write
    for (int n = 0; n < frames; ++n) {
      change(n);
      s.engine.step();
      out.push_back(target.pixels());
    }
    return out;
  }
};

constexpr int kFrames = 24;

struct Recording {
  std::vector<Bitmap> frames;
  std::int64_t reused = 0;
  Rgba8 background;
};

Recording record(PassReuse reuse) {
  Composition c(reuse);
  Recording r;
  r.frames = c.record(kFrames);
  r.reused = c.s.engine.service<RenderPipeline>().renders_reused();
  r.background = to_rgba8(c.camera->background_color);
  return r;
}

TEST(PassReuse, KeptFramesAreTheBytesOfDrawnOnesAndEveryChangeIsDrawn) {
  LogCapture log;
  const Recording every = record(PassReuse::Off);
  EXPECT_EQ(every.reused, 0);
  int still = 0;
  for (int n = 1; n < kFrames; ++n) {
    if (!Composition::changes(n)) {
      ++still;
      EXPECT_EQ(every.frames[n], every.frames[n - 1]) << "frame " << n << " changes nothing";
    } else if (n != 18) {
      EXPECT_FALSE(every.frames[n] == every.frames[n - 1]) << "frame " << n << "'s change shows";
    }
  }
  for (PassReuse reuse : {PassReuse::On, PassReuse::Check}) {
    const Recording kept = record(reuse);
    for (int n = 0; n < kFrames; ++n) EXPECT_EQ(kept.frames[n], every.frames[n]) << "frame " << n;
    // Exactly the frames that change nothing were kept: each change alone was drawn, and so was
    // the frame after another wrote into the target (its pixel is gone again).
    EXPECT_EQ(kept.reused, still);
    EXPECT_EQ(kept.frames[18].at(0, 0), kept.background);
  }
  EXPECT_EQ(log.count(LogLevel::Error), 0u) << "the check found no kept picture that differs";
  EXPECT_EQ(log.count(LogLevel::Warning), 0u);
}

}  // namespace
}  // namespace gr
