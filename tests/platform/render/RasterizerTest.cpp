#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "platform/render/Rasterizer.h"

#include "platform/engine/CpuPath.h"
#include "platform/render/Shader.h"
#include "platform/render/Material.h"
#include "platform/render/Texture2D.h"

namespace gr {
namespace {

const Rgba8 kBlack{0, 0, 0, 255};
const Rgba8 kRed{255, 0, 0, 255};

// The canvas as text, top row first: '#' where `ink` is, '.' elsewhere.
std::string picture(const Bitmap& b, Rgba8 ink) {
  std::string out;
  for (int y = b.height() - 1; y >= 0; --y) {
    for (int x = 0; x < b.width(); ++x) out += b.at(x, y) == ink ? '#' : '.';
    out += '\n';
  }
  return out;
}

QuadDraw solid(RectF rect, Affine2 m, Color c) {
  QuadDraw q;
  q.rect = rect;
  q.to_target = m;
  q.tint = c;
  return q;
}

// Rotation by `deg` about (cx, cy), then a translation.
Affine2 rotation_about(float deg, float cx, float cy) {
  const float r = deg * kDegToRad, c = std::cos(r), s = std::sin(r);
  return Affine2::translation(cx, cy) * Affine2{c, s, -s, c, 0, 0} * Affine2::translation(-cx, -cy);
}

// The red channel of every pixel, top row first, for pictures drawn in opaque red on black.
std::vector<std::vector<int>> reds(const Bitmap& b) {
  std::vector<std::vector<int>> out;
  for (int y = b.height() - 1; y >= 0; --y) {
    out.emplace_back();
    for (int x = 0; x < b.width(); ++x) out.back().push_back(b.at(x, y).r);
  }
  return out;
}

TEST(Rasterizer, QuadsOnPixelBoundariesFillWholePixelsAndOthersWeighEdgePixelsByTheirShare) {
  for (auto draw : {&Rasterizer::draw, &Rasterizer::draw_reference}) {
    Bitmap b(6, 4, kBlack);
    draw(b, solid({0, 0, 2, 2}, Affine2::translation(3, 1), {1, 0, 0, 1}));
    EXPECT_EQ(picture(b, kRed),
              "......\n"
              "...##.\n"
              "...##.\n"
              "......\n");
    // Half-pixel offsets: the edge pixels are half covered, the corner pixels a quarter.
    Bitmap h(4, 4, kBlack);
    draw(h, solid({0, 0, 2, 2}, Affine2::translation(0.5f, 0.5f), {1, 0, 0, 1}));
    const std::vector<std::vector<int>> expected = {
        {0, 0, 0, 0},
        {64, 128, 64, 0},
        {128, 255, 128, 0},
        {64, 128, 64, 0},
    };
    EXPECT_EQ(reds(h), expected);
  }
}

TEST(Rasterizer, RotationTurnsAWideBarUpright) {
  for (auto draw : {&Rasterizer::draw, &Rasterizer::draw_reference}) {
    Bitmap b(6, 6, kBlack);
    // A 4 × 2 bar centred on (3, 3), turned 90 degrees: 2 wide, 4 high.
    draw(b, solid({1, 2, 4, 2}, rotation_about(90, 3, 3), {1, 0, 0, 1}));
    EXPECT_EQ(picture(b, kRed),
              "......\n"
              "..##..\n"
              "..##..\n"
              "..##..\n"
              "..##..\n"
              "......\n");
    EXPECT_EQ(picture(b, kBlack),
              "######\n"
              "##..##\n"
              "##..##\n"
              "##..##\n"
              "##..##\n"
              "######\n");
    // 45 degrees: a diamond with corners 2.83 pixels from the centre. The four pixels wholly inside
    // are full, the rest partly covered in a pattern symmetric about the centre, and the weights
    // add up to the quad's area.
    Bitmap d(8, 8, kBlack);
    draw(d, solid({2, 2, 4, 4}, rotation_about(45, 4, 4), {1, 0, 0, 1}));
    const auto r = reds(d);
    double total = 0;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) {
        total += r[y][x] / 255.0;
        EXPECT_NEAR(r[y][x], r[7 - y][x], 1) << x << "," << y;
        EXPECT_NEAR(r[y][x], r[x][y], 1) << x << "," << y;
        const bool whole = (x == 3 || x == 4) && (y == 3 || y == 4);
        if (whole) EXPECT_EQ(r[y][x], 255);
        else EXPECT_LT(r[y][x], 255) << x << "," << y;
      }
    EXPECT_NEAR(total, 16.0, 0.15);
  }
}

// The share of the pixel square [x, x + 1] × [y, y + 1] on the side of the line through `p` where
// n · (point − p) <= 0, by clipping the square with the line (independent of the rasterizer's
// own formula).
double half_plane_share(int x, int y, Vec2 p, Vec2 n) {
  std::vector<std::pair<double, double>> poly = {{x, y}, {x + 1, y}, {x + 1, y + 1}, {x, y + 1}}, clipped;
  auto side = [&](std::pair<double, double> v) { return n.x * (v.first - p.x) + n.y * (v.second - p.y); };
  for (std::size_t i = 0; i < poly.size(); ++i) {
    const auto a = poly[i], b = poly[(i + 1) % poly.size()];
    const double sa = side(a), sb = side(b);
    if (sa <= 0) clipped.push_back(a);
    if ((sa < 0) != (sb < 0) && sa != sb) {
      const double t = sa / (sa - sb);
      clipped.push_back({a.first + (b.first - a.first) * t, a.second + (b.second - a.second) * t});
    }
  }
  double area = 0;
  for (std::size_t i = 0; i < clipped.size(); ++i) {
    const auto a = clipped[i], b = clipped[(i + 1) % clipped.size()];
    area += a.first * b.second - b.first * a.second;
  }
  return std::abs(area) / 2;
}

// Stair steps: one long edge of a large quad crossing the canvas at an angle. Every pixel is
// weighted by the exact share of its square on the quad's side of the edge.
TEST(Rasterizer, EdgesAtAnyAngleWeighEachPixelByTheShareOfItThatTheQuadCovers) {
  for (const float angle : {0.0f, 3.0f, 4.0f, 17.0f, 30.0f, 45.0f, 60.0f, 89.5f, 135.0f, 200.0f, 313.0f}) {
    const Vec2 through{12.3f, 11.7f};
    const float r = angle * kDegToRad, c = std::cos(r), s = std::sin(r);
    // The quad lies below its top edge y = 0 (local), which passes through `through`.
    const QuadDraw q = solid({-500, -1000, 1000, 1000},
                             Affine2::translation(through.x, through.y) * Affine2{c, s, -s, c, 0, 0}, {1, 0, 0, 1});
    const Vec2 normal{-s, c};
    for (auto draw : {&Rasterizer::draw, &Rasterizer::draw_reference}) {
      Bitmap b(24, 24, kBlack);
      draw(b, q);
      int partial = 0;
      for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
          const double share = half_plane_share(x, y, through, normal);
          ASSERT_NEAR(b.at(x, y).r, share * 255, 1.5) << "angle " << angle << " pixel " << x << "," << y;
          if (b.at(x, y).r > 0 && b.at(x, y).r < 255) ++partial;
        }
      EXPECT_GE(partial, 20) << "angle " << angle;  // the edge crosses the whole canvas
    }
  }
}

TEST(Rasterizer, PartlyCoveredPixelsTakeTheirColourFromInsideTheQuad) {
  // Three texels; the quad shows only the middle one, three pixels wide, off the pixel grid so that
  // the centre of one end pixel lies outside it (the far end at 0.5, the near end at 0.75).
  Bitmap tex(3, 1);
  tex.at(0, 0) = {255, 0, 0, 255};
  tex.at(1, 0) = {0, 255, 0, 255};
  tex.at(2, 0) = {0, 0, 255, 255};
  for (auto draw : {&Rasterizer::draw, &Rasterizer::draw_reference}) {
    for (const auto& [offset, greens] : {std::pair{0.5f, std::vector<int>{128, 255, 255, 128, 0}},
                                         std::pair{0.75f, std::vector<int>{64, 255, 255, 191, 0}}})
    for (const bool flipped : {false, true}) {
      Bitmap b(5, 1, kBlack);
      QuadDraw q;
      q.rect = {0, 0, 1, 1};
      q.to_target = flipped ? Affine2{-3, 0, 0, 1, offset + 3, 0} : Affine2{3, 0, 0, 1, offset, 0};
      q.uv = {1.0f / 3, 0, 1.0f / 3, 1};
      q.image = &tex;
      q.image_opaque = true;
      q.filter = FilterMode::Point;
      draw(b, q);
      for (int x = 0; x < 5; ++x) {
        EXPECT_EQ(b.at(x, 0).r, 0) << offset << " flipped " << flipped << " pixel " << x;
        EXPECT_EQ(b.at(x, 0).b, 0) << offset << " flipped " << flipped << " pixel " << x;
        EXPECT_EQ(b.at(x, 0).g, greens[x]) << offset << " flipped " << flipped << " pixel " << x;
      }
    }
  }
}

// A blit writes the quad's colour where it covers a pixel wholly and mixes it with the target's
// where it covers part; a pixel program runs on the colour before the weight is applied.
TEST(Rasterizer, PartlyCoveredPixelsOfBlitsAndPixelProgramsKeepTheRestOfThePixel) {
  auto invert = Shader::create("test/invert-edges", {}, [](Color c, std::span<const float>) {
    return Color{1 - c.r, 1 - c.g, 1 - c.b, c.a};
  });
  Material m(invert);
  for (auto draw : {&Rasterizer::draw, &Rasterizer::draw_reference}) {
    Bitmap b(2, 1, {0, 0, 255, 255});
    QuadDraw q = solid({0, 0, 1, 1}, Affine2::translation(0.5f, 0), {1, 0, 0, 1});
    q.blend = BlendMode::Replace;
    draw(b, q);
    EXPECT_EQ(b.at(0, 0), (Rgba8{128, 0, 128, 255}));
    EXPECT_EQ(b.at(1, 0), (Rgba8{128, 0, 128, 255}));

    Bitmap t(2, 1, {0, 0, 0, 0});
    draw(t, q);  // onto a transparent target: the colour stays, the alpha is the share
    EXPECT_EQ(t.at(0, 0), (Rgba8{255, 0, 0, 128}));

    Bitmap p(2, 1, kBlack);
    QuadDraw inverted = solid({0, 0, 1, 1}, Affine2::translation(0.5f, 0), {1, 0, 0, 1});
    inverted.material = &m;
    draw(p, inverted);
    EXPECT_EQ(p.at(0, 0), (Rgba8{0, 128, 128, 255}));
  }
}

TEST(Rasterizer, ScaleRepeatsTexelsUnderPointFilterAndBlendsThemUnderBilinear) {
  Bitmap tex(2, 1);
  tex.at(0, 0) = {0, 0, 0, 255};
  tex.at(1, 0) = {255, 255, 255, 255};
  for (auto draw : {&Rasterizer::draw, &Rasterizer::draw_reference}) {
    Bitmap b(4, 1, {9, 9, 9, 255});
    QuadDraw q;
    q.rect = {0, 0, 2, 1};
    q.to_target = {2, 0, 0, 1, 0, 0};  // twice as wide
    q.image = &tex;
    q.filter = FilterMode::Point;
    draw(b, q);
    EXPECT_EQ(b.at(0, 0).r, 0);
    EXPECT_EQ(b.at(1, 0).r, 0);
    EXPECT_EQ(b.at(2, 0).r, 255);
    EXPECT_EQ(b.at(3, 0).r, 255);
    // Bilinear: texel coordinates -0.25, 0.25, 0.75, 1.25 (clamped at the ends).
    q.filter = FilterMode::Bilinear;
    draw(b, q);
    EXPECT_EQ(b.at(0, 0).r, 0);
    EXPECT_EQ(b.at(1, 0).r, 64);
    EXPECT_EQ(b.at(2, 0).r, 191);
    EXPECT_EQ(b.at(3, 0).r, 255);
  }
}

TEST(Rasterizer, AlphaCompositesSourceOver) {
  for (auto draw : {&Rasterizer::draw, &Rasterizer::draw_reference}) {
    // 60 % red over opaque blue: 153 red, 102 blue (0.6 × 255 and 0.4 × 255 are whole).
    Bitmap b(1, 1, {0, 0, 255, 255});
    draw(b, solid({0, 0, 1, 1}, {}, {1, 0, 0, 0.6f}));
    EXPECT_EQ(b.at(0, 0), (Rgba8{153, 0, 102, 255}));
    // The same from a texel with alpha 153.
    Bitmap tex(1, 1, {255, 0, 0, 153});
    Bitmap c(1, 1, {0, 0, 255, 255});
    QuadDraw q;
    q.rect = {0, 0, 1, 1};
    q.image = &tex;
    draw(c, q);
    EXPECT_EQ(c.at(0, 0), (Rgba8{153, 0, 102, 255}));
    // Over a transparent target the colour stays and the alpha is the source's.
    Bitmap t(1, 1, {0, 0, 0, 0});
    draw(t, solid({0, 0, 1, 1}, {}, {1, 0, 0, 0.6f}));
    EXPECT_EQ(t.at(0, 0), (Rgba8{255, 0, 0, 153}));
    // Replace writes the colour as it is, alpha included.
    Bitmap r(1, 1, {0, 0, 255, 255});
    QuadDraw rq = solid({0, 0, 1, 1}, {}, {1, 0, 0, 0.6f});
    rq.blend = BlendMode::Replace;
    draw(r, rq);
    EXPECT_EQ(r.at(0, 0), (Rgba8{255, 0, 0, 153}));
  }
}

TEST(Rasterizer, CoverageSourcesAreTintedAndClipRectanglesHold) {
  AlphaBitmap mask(2, 2);
  mask.at(0, 0) = 255;
  mask.at(1, 1) = 153;
  for (auto draw : {&Rasterizer::draw, &Rasterizer::draw_reference}) {
    Bitmap b(4, 4, kBlack);
    QuadDraw q;
    q.rect = {0, 0, 2, 2};
    q.to_target = Affine2::translation(1, 1);
    q.coverage = &mask;
    q.tint = {0, 1, 0, 1};
    q.clip = RectI{0, 0, 4, 2};  // only the bottom two rows
    draw(b, q);
    EXPECT_EQ(b.at(1, 1), (Rgba8{0, 255, 0, 255}));
    EXPECT_EQ(b.at(2, 1), kBlack);  // coverage 0
    EXPECT_EQ(b.at(2, 2), kBlack);  // coverage 153, but clipped away
  }
}

TEST(Rasterizer, MaterialProgramRunsOnEachDrawnColour) {
  auto invert = Shader::create("test/invert", {{"_Amount", 1}}, [](Color c, std::span<const float> p) {
    return Color{lerp(c.r, 1 - c.r, p[0]), lerp(c.g, 1 - c.g, p[0]), lerp(c.b, 1 - c.b, p[0]), c.a};
  });
  Material m(invert);
  for (auto draw : {&Rasterizer::draw, &Rasterizer::draw_reference}) {
    Bitmap b(1, 1, kBlack);
    QuadDraw q = solid({0, 0, 1, 1}, {}, {1, 0, 0, 1});
    q.material = &m;
    draw(b, q);
    EXPECT_EQ(b.at(0, 0), (Rgba8{0, 255, 255, 255}));
  }
}

// Rectangles "to the edge" written as INT_MAX wide or tall: their ends overflow an int.
TEST(Rasterizer, ClipAndFillRectanglesReachingPastIntRangeStopAtTheEdge) {
  constexpr int kMax = std::numeric_limits<int>::max();
  Bitmap b(4, 2, kBlack);
  b.fill_rect({2, 1, kMax, kMax}, kRed);
  EXPECT_EQ(picture(b, kRed), "..##\n....\n");
  Bitmap c(4, 2, kBlack);
  QuadDraw q = solid({0, 0, 4, 2}, {}, {1, 0, 0, 1});
  q.clip = RectI{1, 0, kMax, kMax};
  Rasterizer::draw(c, q);
  EXPECT_EQ(picture(c, kRed), ".###\n.###\n");
  Bitmap r(4, 2, kBlack);
  Rasterizer::draw_reference(r, q);
  EXPECT_EQ(r, c);
}

TEST(Rasterizer, SingularOrEmptyQuadsDrawNothing) {
  Bitmap b(4, 4, kBlack);
  const Bitmap before = b;
  Rasterizer::draw(b, solid({0, 0, 2, 2}, {0, 0, 0, 1, 1, 1}, {1, 1, 1, 1}));   // zero x scale
  Rasterizer::draw(b, solid({0, 0, 0, 2}, {}, {1, 1, 1, 1}));                   // empty rect
  Rasterizer::draw(b, solid({0, 0, 2, 2}, Affine2::translation(100, 100), {1, 1, 1, 1}));  // off the canvas
  EXPECT_EQ(b, before);
}

// ---- fast path against the reference path ------------------------------------------------------

Bitmap random_bitmap(std::mt19937& rng, int w, int h, bool opaque) {
  Bitmap b(w, h);
  std::uniform_int_distribution<int> d(0, 255);
  for (Rgba8& p : b.pixels()) {
    p = {static_cast<std::uint8_t>(d(rng)), static_cast<std::uint8_t>(d(rng)), static_cast<std::uint8_t>(d(rng)),
         static_cast<std::uint8_t>(opaque ? 255 : d(rng))};
    if (!opaque && d(rng) < 40) p.a = 0;
  }
  return b;
}

// Largest difference of premultiplied channels (and alpha) between two pictures.
int premultiplied_difference(const Bitmap& a, const Bitmap& b) {
  int worst = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const Rgba8 p = a.at(x, y), q = b.at(x, y);
      auto pm = [](int c, int al) { return (c * al + 127) / 255; };
      worst = std::max({worst, std::abs(pm(p.r, p.a) - pm(q.r, q.a)), std::abs(pm(p.g, p.a) - pm(q.g, q.a)),
                        std::abs(pm(p.b, p.a) - pm(q.b, q.a)), std::abs(p.a - q.a)});
    }
  return worst;
}

TEST(Rasterizer, FastPathMatchesTheReferenceOnRandomQuads) {
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<float> unit(0, 1);
  const Bitmap opaque_tex = random_bitmap(rng, 7, 5, true);
  const Bitmap alpha_tex = random_bitmap(rng, 6, 9, false);
  auto alpha_texture = Texture2D::create(6, 9);
  alpha_texture->pixels() = alpha_tex;
  const Bitmap& alpha_premultiplied = alpha_texture->premultiplied();
  AlphaBitmap mask(5, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) mask.at(x, y) = static_cast<std::uint8_t>(unit(rng) * 255);
  for (int i = 0; i < 400; ++i) {
    QuadDraw q;
    q.rect = {unit(rng) * 4 - 2, unit(rng) * 4 - 2, 1 + unit(rng) * 14, 1 + unit(rng) * 12};
    const float angle = (i % 4 == 0) ? 0 : unit(rng) * 360;
    const float sx = 0.3f + unit(rng) * 2.5f, sy = (i % 3 == 0) ? sx : 0.3f + unit(rng) * 2.5f;
    const float c = std::cos(angle * kDegToRad), s = std::sin(angle * kDegToRad);
    q.to_target = Affine2::translation(8 + unit(rng) * 16, 8 + unit(rng) * 16) * Affine2{c * sx, s * sx, -s * sy, c * sy, 0, 0};
    if (i % 5 == 1) q.to_target = Affine2::translation(static_cast<float>(i % 9), static_cast<float>(i % 7));  // 1:1
    switch (i % 3) {
      case 0:
        q.image = (i % 2) ? &opaque_tex : &alpha_tex;
        q.image_opaque = (i % 2) != 0;
        if (i % 4 == 0) {  // a premultiplied source, as textures hand them out
          q.image = &alpha_premultiplied;
          q.image_premultiplied = true;
        }
        break;
      case 1: q.coverage = &mask; break;
      default: break;
    }
    q.uv = (i % 7 == 0) ? RectF{-0.5f, -0.25f, 2.0f, 1.5f} : RectF{0, 0, 1, 1};
    q.wrap = (i % 6 == 0) ? WrapMode::Repeat : WrapMode::Clamp;
    q.filter = (i % 8 == 3) ? FilterMode::Point : FilterMode::Bilinear;
    q.tint = {unit(rng), unit(rng), unit(rng), (i % 4 == 1) ? 1.0f : unit(rng)};
    q.blend = (i % 10 == 9) ? BlendMode::Replace : BlendMode::SourceOver;
    const bool transparent_target = i % 4 == 2;
    Bitmap fast = random_bitmap(rng, 32, 32, !transparent_target);
    Bitmap ref = fast;
    Rasterizer::draw(fast, q);
    Rasterizer::draw_reference(ref, q);
    ASSERT_LE(premultiplied_difference(fast, ref), Rasterizer::kTolerance) << "quad " << i;

    // Coverage: the same pixels, exactly (opaque white on opaque black).
    QuadDraw cov = q;
    cov.image = nullptr;
    cov.coverage = nullptr;
    cov.tint = {1, 1, 1, 1};
    cov.blend = BlendMode::SourceOver;
    Bitmap cf(32, 32, kBlack), cr(32, 32, kBlack);
    Rasterizer::draw(cf, cov);
    Rasterizer::draw_reference(cr, cov);
    ASSERT_EQ(cf, cr) << "coverage of quad " << i;
  }
}

// Pictures and masks large enough that the samplers take most pixels several at a time (all
// of a step reading texels inside the source), magnified, minified and turned, on every
// instruction-set path this processor has: the same agreement with the reference as one pixel at
// a time, and the same bytes on every path.
class RasterizerPath : public ::testing::TestWithParam<CpuPath> {
 protected:
  void SetUp() override {
    if (!cpu_has_path(GetParam()))
      GTEST_SKIP() << "this processor (" << cpu_model() << ") has no " << cpu_path_name(GetParam()) << " path";
  }
};

TEST_P(RasterizerPath, MatchesTheReferenceAndTheBaselineWhereTheSamplersTakeManyPixelsAStep) {
  std::mt19937 rng(20261230);
  std::uniform_real_distribution<float> unit(0, 1);
  const Bitmap opaque_tex = random_bitmap(rng, 48, 40, true);
  auto alpha_texture = Texture2D::create(45, 38);
  alpha_texture->pixels() = random_bitmap(rng, 45, 38, false);
  AlphaBitmap mask(41, 37);
  for (int y = 0; y < mask.height(); ++y)
    for (int x = 0; x < mask.width(); ++x) mask.at(x, y) = static_cast<std::uint8_t>(unit(rng) * 255);
  for (int i = 0; i < 150; ++i) {
    QuadDraw q;
    q.rect = {-20, -16, 40 + unit(rng) * 20, 32 + unit(rng) * 16};
    const float angle = (i % 5 == 0) ? 0 : unit(rng) * 360;
    const float scale = 0.4f + unit(rng) * 2.0f;
    const float c = std::cos(angle * kDegToRad) * scale, s = std::sin(angle * kDegToRad) * scale;
    q.to_target = Affine2::translation(48 + unit(rng) * 4, 48 + unit(rng) * 4) * Affine2{c, s, -s, c, 0, 0};
    switch (i % 3) {
      case 0:
        q.image = &opaque_tex;
        q.image_opaque = true;
        break;
      case 1:
        q.image = &alpha_texture->premultiplied();
        q.image_premultiplied = true;
        break;
      default: q.coverage = &mask; break;
    }
    q.wrap = (i % 4 == 0) ? WrapMode::Repeat : WrapMode::Clamp;
    q.tint = (i % 2) ? Color{1, 1, 1, 1} : Color{unit(rng), unit(rng), unit(rng), unit(rng)};
    q.filter = (i % 8 == 3) ? FilterMode::Point : FilterMode::Bilinear;
    q.blend = (i % 10 == 9) ? BlendMode::Replace : BlendMode::SourceOver;
    // Against the reference: bilinear sampling of opaque pictures and masks onto opaque targets.
    // (Point sampling can name the neighbouring texel where a coordinate falls within 1/65536 of
    // a texel's edge, and a translucent picture, rounded once more, can miss by 3 at this size,
    // as it could before the samplers took several pixels a step; the small random quads above
    // hold it to the tolerance. All paths must still agree on them to the byte.)
    const bool translucent_target = i % 7 == 3;
    Bitmap fast = random_bitmap(rng, 96, 96, !translucent_target);
    Bitmap ref = fast, baseline = fast;
    Rasterizer::draw(fast, q, GetParam());
    Rasterizer::draw(baseline, q, CpuPath::Baseline);
    ASSERT_EQ(fast, baseline) << "quad " << i << " on the " << cpu_path_name(GetParam()) << " path";
    if (translucent_target || q.filter == FilterMode::Point || i % 3 == 1) continue;
    Rasterizer::draw_reference(ref, q);
    ASSERT_LE(premultiplied_difference(fast, ref), Rasterizer::kTolerance) << "quad " << i;
  }
}

// Pictures magnified three to seven times, straight and turned (so that a run of pixels crosses
// texel rows now and then), direct and blended: the samplers' longest steps, up to the picture's
// edges and the quad's, give the baseline's bytes and stay within the reference's tolerance.
TEST_P(RasterizerPath, StronglyMagnifiedPicturesMatchTheReferenceAndTheBaseline) {
  std::mt19937 rng(20261231);
  std::uniform_real_distribution<float> unit(0, 1);
  const Bitmap opaque_tex = random_bitmap(rng, 24, 20, true);
  auto alpha_texture = Texture2D::create(21, 17);
  alpha_texture->pixels() = random_bitmap(rng, 21, 17, false);
  for (int i = 0; i < 24; ++i) {
    QuadDraw q;
    q.rect = {-12, -9, 24, 18};
    const float angle = (i % 3 == 0) ? 0 : (i % 3 == 1 ? unit(rng) * 12 - 6 : unit(rng) * 360);
    const float scale = 3 + unit(rng) * 4;
    const float c = std::cos(angle * kDegToRad) * scale, s = std::sin(angle * kDegToRad) * scale;
    q.to_target = Affine2::translation(80 + unit(rng), 70 + unit(rng)) * Affine2{c, s, -s, c, 0, 0};
    if (i % 2 == 0) {
      q.image = &opaque_tex;
      q.image_opaque = true;
    } else {
      q.image = &alpha_texture->premultiplied();
      q.image_premultiplied = true;
    }
    q.wrap = (i % 4 == 1) ? WrapMode::Repeat : WrapMode::Clamp;
    Bitmap fast = random_bitmap(rng, 160, 140, true);
    Bitmap ref = fast, baseline = fast;
    Rasterizer::draw(fast, q, GetParam());
    Rasterizer::draw(baseline, q, CpuPath::Baseline);
    ASSERT_EQ(fast, baseline) << "quad " << i << " on the " << cpu_path_name(GetParam()) << " path";
    if (i % 2 == 1) continue;  // translucent pictures: the paths' agreement above (see the test before)
    Rasterizer::draw_reference(ref, q);
    ASSERT_LE(premultiplied_difference(fast, ref), Rasterizer::kTolerance) << "quad " << i;
  }
}

// Coverage masks as text draws them: near 1:1, straight or turned a few degrees either way (so
// that a run of pixels crosses mask rows), some upside down: the same bytes as the baseline and
// within the reference's tolerance.
TEST_P(RasterizerPath, SlightlyTurnedMasksMatchTheReferenceAndTheBaseline) {
  std::mt19937 rng(20261232);
  std::uniform_real_distribution<float> unit(0, 1);
  AlphaBitmap mask(53, 44);
  for (int y = 0; y < mask.height(); ++y)
    for (int x = 0; x < mask.width(); ++x) mask.at(x, y) = static_cast<std::uint8_t>(unit(rng) * 255);
  for (int i = 0; i < 40; ++i) {
    QuadDraw q;
    q.rect = {-26, -22, 52, 44};
    q.coverage = &mask;
    const float angle = (i % 4 == 0 ? 0 : unit(rng) * 20 - 10) + (i % 5 == 4 ? 180 : 0);
    const float scale = 0.6f + unit(rng) * 1.2f;
    const float c = std::cos(angle * kDegToRad) * scale, s = std::sin(angle * kDegToRad) * scale;
    q.to_target = Affine2::translation(48 + unit(rng), 48 + unit(rng)) * Affine2{c, s, -s, c, 0, 0};
    q.tint = {unit(rng), unit(rng), unit(rng), 0.5f + unit(rng) / 2};
    q.wrap = (i % 3 == 1) ? WrapMode::Repeat : WrapMode::Clamp;
    Bitmap fast = random_bitmap(rng, 96, 96, true);
    Bitmap ref = fast, baseline = fast;
    Rasterizer::draw(fast, q, GetParam());
    Rasterizer::draw(baseline, q, CpuPath::Baseline);
    ASSERT_EQ(fast, baseline) << "quad " << i << " on the " << cpu_path_name(GetParam()) << " path";
    Rasterizer::draw_reference(ref, q);
    ASSERT_LE(premultiplied_difference(fast, ref), Rasterizer::kTolerance) << "quad " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Paths, RasterizerPath, ::testing::Values(CpuPath::Baseline, CpuPath::Avx2, CpuPath::Avx512),
                         [](const auto& info) { return std::string(cpu_path_name(info.param)); });

// Scales near zero (an animation passing through 0) and far-off uv rectangles (scene data) put
// texel coordinates beyond what the samplers' fixed-point and int arithmetic hold. The pixels the
// coverage rule picks are still drawn, from the texels the exact arithmetic names (repeat keeps
// the tiling, clamp the edge), and both paths agree.
TEST(Rasterizer, TexelCoordinatesFarOutOfRangeSampleLikeExactArithmetic) {
  Bitmap image(4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      image.at(x, y) = {static_cast<std::uint8_t>(60 * x), static_cast<std::uint8_t>(60 * y), 128, 255};
  struct Case {
    const char* what;
    Affine2 map;
    RectF rect, uv;
    WrapMode wrap;
    RectF expected_uv;  // what the quad must look like; zero width: compare the two paths only
  };
  const Case cases[] = {
      {"x scale 1e-14 on a pixel centre", {1e-14f, 0, 0, 1, 2.5f, 0}, {0, 0, 1, 4}, {0, 0, 1, 1}, WrapMode::Clamp, {}},
      {"y scale 1e-14 on a pixel centre", {1, 0, 0, 1e-14f, 0, 2.5f}, {0, 0, 4, 1}, {0, 0, 1, 1}, WrapMode::Repeat, {}},
      {"uv a trillion tiles to the right", {}, {0, 0, 4, 4}, {1e12f, 0, 1, 1}, WrapMode::Repeat, {0, 0, 1, 1}},
      {"uv a trillion tiles wide", {}, {0, 0, 4, 4}, {0, 0, 1e12f, 1}, WrapMode::Repeat, {}},
      {"uv far below, clamped", {}, {0, 0, 4, 4}, {0, -1e12f, 1, 1}, WrapMode::Clamp, {0, 0, 1, 0.001f}},
  };
  for (const Case& c : cases) {
    for (FilterMode filter : {FilterMode::Point, FilterMode::Bilinear}) {
      QuadDraw q;
      q.rect = c.rect;
      q.to_target = c.map;
      q.image = &image;
      q.image_opaque = true;
      q.uv = c.uv;
      q.wrap = c.wrap;
      q.filter = filter;
      Bitmap fast(4, 4, kBlack), reference(4, 4, kBlack);
      Rasterizer::draw(fast, q);
      Rasterizer::draw_reference(reference, q);
      EXPECT_LE(premultiplied_difference(fast, reference), Rasterizer::kTolerance) << c.what;
      EXPECT_EQ(picture(fast, kBlack), picture(reference, kBlack)) << c.what;
      if (c.expected_uv.width > 0) {
        QuadDraw plain = q;
        plain.uv = c.expected_uv;
        Bitmap expected(4, 4, kBlack);
        Rasterizer::draw_reference(expected, plain);
        EXPECT_LE(premultiplied_difference(fast, expected), Rasterizer::kTolerance) << c.what;
      }
    }
  }
}

}  // namespace
}  // namespace gr
