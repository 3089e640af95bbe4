#include "platform/video/CameraInput.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawList.h"
#include "platform/render/RenderLayer.h"
#include "platform/render/RenderServices.h"
#include "platform/video/EngineRecordingClock.h"
#include "platform/video/FrameSink.h"

namespace gr {
namespace {

// Paints every row of a camera's target in its own colour: red = the row counted from the
// bottom (how render textures store their pixels), green = the picture's height.
class RowLayer final : public RenderLayer {
 public:
  void draw_camera(Camera&, RenderTexture& target, const ShaderPtr&) override {
    Bitmap& pixels = target.pixels();
    for (int y = 0; y < pixels.height(); ++y)
      for (int x = 0; x < pixels.width(); ++x)
        pixels.at(x, y) = {static_cast<std::uint8_t>(y), static_cast<std::uint8_t>(pixels.height()),
                           static_cast<std::uint8_t>(x), 255};
  }
  void draw_overlay(RenderTexture&) override {}
};

// Says what it draws: one quad in `colour` over the left half (the pipeline may keep its picture).
class HalfLayer final : public RenderLayer {
 public:
  bool describe_camera(Camera&, const RenderTexture& target, DrawList& list) override {
    QuadDraw quad;
    quad.rect = {0, 0, static_cast<float>(target.width()) / 2, static_cast<float>(target.height())};
    quad.tint = colour;
    list.add(quad, nullptr);
    return true;
  }
  void draw_overlay(RenderTexture&) override {}
  Color colour{1, 0, 0, 1};
};

struct Frame {
  std::vector<std::uint8_t> pixels;
  int width, height;
  double timestamp;
  bool said_to_repeat = false;
};

class FrameList final : public FrameSink {
 public:
  Result<void> commit_frame(std::span<const std::uint8_t> rgba, int w, int h, double t) override {
    frames.push_back({{rgba.begin(), rgba.end()}, w, h, t, std::exchange(repeat_said_, false)});
    return Result<void>::success();
  }
  void next_frame_repeats() override { repeat_said_ = true; }
  std::vector<Frame> frames;

 private:
  bool repeat_said_ = false;
};

struct CameraInputTest : ::testing::Test {
  Engine engine;
  RowLayer layer;
  FrameList sink;
  void SetUp() override {
    RenderServices::install(engine, {8, 6, 160});
    engine.service<RenderPipeline>().add_layer(layer);
  }
  void TearDown() override { engine.service<RenderPipeline>().remove_layer(layer); }
};

// Row y of a top-row-first frame must hold the picture's row height - 1 - y (counted from the bottom).
void expect_top_row_first(const Frame& frame) {
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < frame.width; ++x) {
      const std::uint8_t* p = &frame.pixels[(static_cast<std::size_t>(y) * frame.width + x) * 4];
      ASSERT_EQ(p[0], frame.height - 1 - y) << "row " << y;
      ASSERT_EQ(p[1], frame.height);
      ASSERT_EQ(p[2], x);
    }
}

TEST_F(CameraInputTest, HandsEachRenderOverTopRowFirstUntilDisposed) {
  auto& camera = engine.create_object("Cam").add_component<Camera>();
  camera.target_texture = RenderTexture::create(4, 3);
  EngineRecordingClock clock([this] { return engine.time().unscaled_time; });
  CameraInput input(sink, clock, {&camera}, 4, 3);
  engine.step();
  engine.step();
  ASSERT_EQ(sink.frames.size(), 2u);
  EXPECT_EQ(input.frames(), 2);
  for (const Frame& f : sink.frames) {
    EXPECT_EQ(f.width, 4);
    EXPECT_EQ(f.height, 3);
    expect_top_row_first(f);
  }
  EXPECT_DOUBLE_EQ(sink.frames[0].timestamp, 0.0);
  EXPECT_NEAR(sink.frames[1].timestamp, 1.0 / 30.0, 1e-9);

  input.dispose();
  engine.step();
  EXPECT_EQ(sink.frames.size(), 2u);
}

TEST_F(CameraInputTest, RendersACameraOfAnotherSizeAgainAtTheRecordingSize) {
  auto& camera = engine.create_object("Screen camera").add_component<Camera>();  // draws on the 8x6 screen
  EngineRecordingClock clock([this] { return engine.time().unscaled_time; });
  CameraInput input(sink, clock, {&camera}, 4, 2);
  engine.step();
  ASSERT_EQ(sink.frames.size(), 1u);
  EXPECT_EQ(sink.frames[0].width, 4);
  EXPECT_EQ(sink.frames[0].height, 2);
  expect_top_row_first(sink.frames[0]);
  EXPECT_EQ(camera.target_texture, nullptr) << "the camera draws on the screen again";
}

// A picture the renderer kept is announced as a repeat; one it drew is not, even when its pixels
// come out the same (only the kept ones are known without comparing), nor after another wrote
// into the target. Both kinds of camera: its own target, and the screen drawn again at the size.
TEST_F(CameraInputTest, AKeptPictureIsAnnouncedAsARepeatOfTheFrameBefore) {
  engine.service<RenderPipeline>().remove_layer(layer);
  HalfLayer half;
  engine.service<RenderPipeline>().add_layer(half);
  for (const bool own_target : {true, false}) {
    SCOPED_TRACE(own_target ? "own target" : "screen camera");
    sink.frames.clear();
    half.colour = {1, 0, 0, 1};
    GameObject& object = engine.create_object("Cam");
    auto& camera = object.add_component<Camera>();
    if (own_target) camera.target_texture = RenderTexture::create(4, 2);
    EngineRecordingClock clock([this] { return engine.time().unscaled_time; });
    CameraInput input(sink, clock, {&camera}, 4, 2);
    engine.step();                    // 0: drawn
    engine.step();                    // 1: kept
    half.colour = {0, 1, 0, 1};
    engine.step();                    // 2: drawn, new
    engine.step();                    // 3: kept
    half.colour = {0, 1, 0, 1};       // set again: the same drawing, kept
    engine.step();                    // 4: kept
    if (own_target) camera.target_texture->pixels();  // a writer, even one that changes nothing
    engine.step();                    // 5: drawn (own target) or kept
    ASSERT_EQ(sink.frames.size(), 6u);
    const std::vector<bool> said = {false, true, false, true, true, !own_target};
    for (std::size_t i = 0; i < said.size(); ++i) {
      EXPECT_EQ(sink.frames[i].said_to_repeat, said[i]) << "frame " << i;
      if (said[i]) EXPECT_EQ(sink.frames[i].pixels, sink.frames[i - 1].pixels) << "frame " << i;
    }
    EXPECT_NE(sink.frames[2].pixels, sink.frames[1].pixels);
    input.dispose();
    engine.destroy(object);
    engine.step();
  }
  engine.service<RenderPipeline>().remove_layer(half);
  engine.service<RenderPipeline>().add_layer(layer);
}

}  // namespace
}  // namespace gr
