/*
 * Checks the conversion of RGBA pictures to planar 4:2:0 in three ways: against the BT.601 formula
 * on flat colours, against pictures whose layout exposes chroma averaging and row order, and
 * against convert_reference by PSNR. The last test pins the PSNR measure itself with values that
 * can be worked out by hand, since the comparison with the reference rests on it. Converted owns
 * the samples that both conversions write, and its planes are mere pointers into them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "MediaTestSupport.h"
#include "platform/render/ImageCodec.h"
#include "platform/video/Yuv420Converter.h"

namespace gr {
namespace {

// Buffer for one converted picture. A 4 x 2 picture takes 12 bytes: 8 luma samples, then 2 for
// each chroma plane.
struct Converted {
  int width, height;
  std::vector<std::uint8_t> bytes;
  Converted(int w, int h) : width(w), height(h), bytes(Yuv420Planes::bytes(w, h)) {}
  // The planes point into `bytes`, so they must not be used after this object is gone. They are
  // built anew on each call, which keeps them right after the object is copied or moved.
  Yuv420Planes planes() { return Yuv420Planes::packed(bytes.data(), width, height); }
};

Converted convert(const std::vector<std::uint8_t>& rgba, int width, int height) {
  Converted out(width, height);
  // The stride is in bytes and signed, because rows may also be walked backwards, as the
  // bottom-first test does.
  const auto done = Yuv420Converter::convert(rgba.data(), std::ptrdiff_t{width} * 4, width, height, out.planes());
  EXPECT_TRUE(done.ok()) << done.error();
  return out;
}

Converted convert_reference(const std::vector<std::uint8_t>& rgba, int width, int height) {
  Converted out(width, height);
  const auto done = Yuv420Converter::convert_reference(rgba.data(), std::ptrdiff_t{width} * 4, width, height,
                                                       out.planes());
  EXPECT_TRUE(done.ok()) << done.error();
  return out;
}

// BT.601, limited range: Y = 16 + 219 · luma, U and V = 128 + 224 · (scaled colour difference).
struct Yuv {
  double y, u, v;
};
// The divisors are 2 * (1 - 0.114) = 1.772 and 2 * (1 - 0.299) = 1.402, which bring the
// differences to -0.5..0.5 and so chroma to 16..240. Pure red has luma 0.299, giving Y = 81.5 and
// V = 128 + 224 * 0.701 / 1.402 = 240.
Yuv bt601_limited(double r, double g, double b) {
  r /= 255, g /= 255, b /= 255;
  const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
  return {16 + 219 * luma, 128 + 224 * (b - luma) / 1.772, 128 + 224 * (r - luma) / 1.402};
}

TEST(Yuv420Converter, ConvertsWithBt601CoefficientsInLimitedRange) {
  struct Colour {
    const char* name;
    std::uint8_t r, g, b;
  };
  const Colour colours[] = {{"black", 0, 0, 0},     {"white", 255, 255, 255}, {"grey", 128, 128, 128},
                            {"red", 255, 0, 0},     {"green", 0, 255, 0},     {"blue", 0, 0, 255},
                            {"orange", 250, 140, 20}, {"night", 29, 27, 58}};
  for (const Colour& c : colours) {
    const Yuv expected = bt601_limited(c.r, c.g, c.b);
    Converted out = convert(test::flat_frame(8, 4, c.r, c.g, c.b), 8, 4);
    const Yuv420Planes p = out.planes();
    // One running index over the whole plane works because the planes are packed without padding:
    // 32 luma samples for 8 x 4 and 4 * 2 = 8 in each chroma plane. The tolerance of 1 leaves room
    // for integer rounding.
    for (int i = 0; i < 8 * 4; ++i) ASSERT_NEAR(p.y[i], expected.y, 1) << c.name << " Y " << i;
    for (int i = 0; i < 4 * 2; ++i) {
      ASSERT_NEAR(p.u[i], expected.u, 1) << c.name << " U " << i;
      ASSERT_NEAR(p.v[i], expected.v, 1) << c.name << " V " << i;
    }
  }
}

TEST(Yuv420Converter, ChromaIsTheMeanOfEach2x2Block) {
  // Left block: two red and two blue pixels; right block: all green.
  std::vector<std::uint8_t> rgba = test::flat_frame(4, 2, 0, 255, 0);
  auto set = [&](int x, int y, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * 4 + x) * 4];
    p[0] = r, p[1] = g, p[2] = b;
  };
  set(0, 0, 255, 0, 0);
  set(1, 1, 255, 0, 0);
  set(1, 0, 0, 0, 255);
  set(0, 1, 0, 0, 255);
  Converted out = convert(rgba, 4, 2);
  const Yuv420Planes p = out.planes();
  // The formula is linear, so the chroma of the mean colour equals the mean of the four chromas.
  // Here U is about 165, whereas red alone gives 90 and blue alone 240, so taking a single pixel
  // of the block would fail.
  const Yuv mean = bt601_limited(127.5, 0, 127.5), green = bt601_limited(0, 255, 0);
  EXPECT_NEAR(p.u[0], mean.u, 1);
  EXPECT_NEAR(p.v[0], mean.v, 1);
  EXPECT_NEAR(p.u[1], green.u, 1);
  EXPECT_NEAR(p.v[1], green.v, 1);
}

TEST(Yuv420Converter, RowsStoredBottomFirstConvertLikeTheUprightPicture) {
  constexpr int kW = 64, kH = 36;
  const std::vector<std::uint8_t> upright = test::pattern_frame(kW, kH, 5);
  std::vector<std::uint8_t> flipped(upright.size());
  // 64 * 4 = 256 bytes a row.
  const std::size_t row = kW * 4;
  for (int y = 0; y < kH; ++y)
    std::copy_n(upright.begin() + static_cast<std::ptrdiff_t>(y * row), row,
                flipped.begin() + static_cast<std::ptrdiff_t>((kH - 1 - y) * row));
  Converted a = convert(upright, kW, kH);
  Converted b(kW, kH);
  // Starts at the last stored row, byte 35 * 256 = 8960, and steps back 256 bytes a row. The
  // converter thus meets the same rows in the same order as in the upright picture, which is why
  // the result must match byte for byte and not just closely.
  ASSERT_TRUE(Yuv420Converter::convert(flipped.data() + (kH - 1) * row, -static_cast<std::ptrdiff_t>(row), kW, kH,
                                       b.planes()).ok());
  EXPECT_EQ(a.bytes, b.bytes);
}

// The conversion against FFmpeg's swscale with the same matrix and range: they differ only in
// rounding and in how chroma is filtered (a 2 × 2 mean against bicubic).
TEST(Yuv420Converter, AgreesWithSwscaleOnTheSameMatrix) {
  struct Picture {
    std::string name;
    std::vector<std::uint8_t> rgba;
    int width, height;
    // Lowest accepted PSNR in decibels. The overall limit is the looser one because it takes in
    // chroma, where the two filters differ.
    double min_luma_db, min_all_db;
  };
  std::vector<Picture> pictures;
  pictures.push_back({"moving pattern", test::pattern_frame(320, 180, 7), 320, 180, 50, 45});
  const Result<DecodedPicture> sun = ImageCodec::decode_file(std::string(GLYPHREEL_SOURCE_DIR) + "/assets/pictures/sun.png");
  ASSERT_TRUE(sun.ok()) << sun.error();
  // Clears the lowest bit to get an even size, 225 becoming 224, so that the 2 x 2 chroma blocks
  // cover the picture exactly. An odd last column or row is left out.
  const int sw = sun.value().bitmap.width() & ~1, sh = sun.value().bitmap.height() & ~1;
  std::vector<std::uint8_t> sun_rgba(static_cast<std::size_t>(sw) * sh * 4);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sw; ++x) {
      const Rgba8 c = sun.value().bitmap.at(x, y);
      std::uint8_t* p = &sun_rgba[(static_cast<std::size_t>(y) * sw + x) * 4];
      // Alpha is set to opaque whatever the picture holds; the colours are taken as stored.
      p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
    }
  pictures.push_back({"sun picture", sun_rgba, sw, sh, 50, 45});
  for (Picture& picture : pictures) {
    Converted ours = convert(picture.rgba, picture.width, picture.height);
    Converted reference = convert_reference(picture.rgba, picture.width, picture.height);
    const Yuv420Psnr psnr = Yuv420Converter::psnr(ours.planes(), reference.planes(), picture.width, picture.height);
    // Puts the measured values in the test report even when the limits are met, so a slow loss of
    // quality can be followed.
    RecordProperty(picture.name + " PSNR dB (Y U V all)", std::to_string(psnr.y) + " " + std::to_string(psnr.u) +
                                                            " " + std::to_string(psnr.v) + " " +
                                                            std::to_string(psnr.all));
    EXPECT_GE(psnr.y, picture.min_luma_db) << picture.name;
    EXPECT_GE(psnr.all, picture.min_all_db) << picture.name;
  }
}

TEST(Yuv420Converter, PsnrIsInfiniteForIdenticalPicturesAndFallsWithTheError) {
  Converted a(4, 2), b(4, 2);
  // Both buffers start zero-filled, so the mean squared error is 0 and the ratio infinite.
  EXPECT_TRUE(std::isinf(Yuv420Converter::psnr(a.planes(), b.planes(), 4, 2).all));
  b.bytes[0] = 255;  // one luma sample off by 255 among 12 samples
  const Yuv420Psnr p = Yuv420Converter::psnr(a.planes(), b.planes(), 4, 2);
  // The mean squared error over the 8 luma samples is 255² / 8, so the PSNR is 10 * log10(8),
  // about 9.03 dB. Over all 12 samples the same error is spread thinner, giving about 10.79 dB,
  // and the untouched U plane stays infinite.
  EXPECT_NEAR(p.y, 10 * std::log10(8.0), 1e-9);
  EXPECT_NEAR(p.all, 10 * std::log10(12.0), 1e-9);
  EXPECT_TRUE(std::isinf(p.u));
}

}  // namespace
}  // namespace gr
