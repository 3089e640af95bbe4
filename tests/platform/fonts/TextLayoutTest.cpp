/*
 * Checks how TextLayout turns a string and its TextSettings into placed glyph quads: where lines
 * wrap, which are dropped, how anchors move the block and which size best fit picks. The tests
 * take settings from a shared fixture, vary the rectangle, wrap modes or size, build, and compare
 * line counts, extents or quad positions. Expected heights and offsets come from the font's own
 * metrics rather than fixed numbers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/fonts/TextLayout.h"
#include "support/FontFixtures.h"

namespace gr {
namespace {

struct Layout : ::testing::Test {
  FontPtr font = Font::load(testing::kDejaVuSans).value();
  TextSettings settings(RectF rect, TextAnchor anchor = TextAnchor::UpperLeft) {
    TextSettings s;
    s.font = font;
    s.size = 20;
    s.rect = rect;
    s.anchor = anchor;
    return s;
  }
  static float left(const LaidOutText& t) {
    float v = 1e9f;
    for (const auto& g : t.glyphs) v = std::min(v, g.quad.x);
    return v;
  }
};

TEST_F(Layout, WrapsAtSpacesAndKeepsLongWordsTogetherUntilTheyMustBreak) {
  auto s = settings({0, 0, 120, 400});
  const LaidOutText t = TextLayout::build(s, "one two three four");
  EXPECT_GE(t.lines, 2);
  EXPECT_LE(t.width, 120);
  s.horizontal = HorizontalWrapMode::Overflow;
  const LaidOutText o = TextLayout::build(s, "one two three four");
  EXPECT_EQ(o.lines, 1);
  EXPECT_GT(o.width, 120);
  // A word wider than the line breaks between characters.
  s.horizontal = HorizontalWrapMode::Wrap;
  // At size 20 a line of 30 units holds one W, so the word has to be split although it has no
  // space.
  s.rect.width = 30;
  EXPECT_GT(TextLayout::build(s, "WWWWWW").lines, 1);
  // "\n" always breaks.
  EXPECT_EQ(TextLayout::build(settings({0, 0, 500, 400}), "a\nb\r\nc").lines, 3);
}

TEST_F(Layout, TruncateDropsLinesThatDoNotFitButKeepsTheFirst) {
  const LineMetrics m = font->metrics(20);
  // The descender is negative, so subtracting it adds the depth below the baseline. The first line
  // needs this whole box and each further line only line_height more, which is why two lines need
  // glyph_box + line_height.
  const float glyph_box = m.ascender - m.descender;
  auto s = settings({0, 0, 500, glyph_box + m.line_height + 1});  // room for two lines
  EXPECT_EQ(TextLayout::build(s, "a\nb\nc\nd").lines, 2);
  // Less than one line's height, yet the first line stays: Truncate never leaves the text empty.
  s.rect.height = 3;
  EXPECT_EQ(TextLayout::build(s, "a\nb").lines, 1);
  s.vertical = VerticalWrapMode::Overflow;
  EXPECT_EQ(TextLayout::build(s, "a\nb\nc\nd").lines, 4);
}

// Line spacings near zero (an animation passing through 0) and huge rectangles give a line count
// that fits far beyond any size_t; every line then fits.
TEST_F(Layout, TruncateKeepsEveryLineWhenTheRoomIsFarMoreThanTheText) {
  const LineMetrics m = font->metrics(20);
  const float glyph_box = m.ascender - m.descender;
  struct Case {
    const char* what;
    float line_spacing, height;
  };
  // In the first case one spare unit is shared out in line steps of about 1e-29, which gives more
  // than 1e28 lines, while a 64-bit size_t ends near 1.8e19. Converting such a float, or infinity,
  // to an integer is undefined in C++, so the count has to be limited first.
  const Case cases[] = {
      {"line spacing 1e-30", 1e-30f, glyph_box + 1},
      {"height 1e30", 1, 1e30f},
      {"infinite height", 1, INFINITY},
  };
  for (const Case& c : cases) {
    auto s = settings({0, 0, 500, c.height});
    s.line_spacing = c.line_spacing;
    EXPECT_EQ(TextLayout::build(s, "a\nb\nc\nd").lines, 4) << c.what;
  }
}

TEST_F(Layout, AlignmentsMoveTheWholeBlockByTheSpaceLeftOver) {
  const RectF rect{-100, -50, 200, 100};
  // The default anchor is UpperLeft, so every other anchor is measured as a shift from this
  // layout.
  const LaidOutText base = TextLayout::build(settings(rect), "Hi there");
  ASSERT_FALSE(base.glyphs.empty());
  const LineMetrics m = font->metrics(20);
  for (int a = 0; a < 9; ++a) {
    const LaidOutText t = TextLayout::build(settings(rect, static_cast<TextAnchor>(a)), "Hi there");
    ASSERT_EQ(t.glyphs.size(), base.glyphs.size());
    // Anchors run row by row from the top left: anchor 5 is column 2, row 1, so it moves right by
    // all the free width and down by half the free height.
    const int col = a % 3, row = a / 3;
    const float free_x = rect.width - t.width, free_y = rect.height - t.height;
    // The shift is the difference of two rounded positions, not a rounded shift. With 121 units
    // free in column 1, floor(-100 + 60.5 + 0.5) is -39 and the base is -100, so dx is 61.
    const float dx = std::floor(rect.x + free_x * col / 2 + 0.5f) - std::floor(rect.x + 0.5f);
    // y grows upward: the first baseline lies one ascender below the top edge, and lower rows
    // subtract free height from it.
    const float top = rect.y + rect.height - m.ascender;
    const float dy = std::floor(top - free_y * row / 2 + 0.5f) - std::floor(top + 0.5f);
    for (std::size_t i = 0; i < t.glyphs.size(); ++i) {
      EXPECT_FLOAT_EQ(t.glyphs[i].quad.x, base.glyphs[i].quad.x + dx) << "anchor " << a;
      EXPECT_FLOAT_EQ(t.glyphs[i].quad.y, base.glyphs[i].quad.y + dy) << "anchor " << a;
    }
  }
  // Whole-unit positions: unrotated text at scale 1 samples its atlas texel for pixel.
  for (const auto& g : base.glyphs) {
    EXPECT_EQ(g.quad.x, std::floor(g.quad.x));
    EXPECT_EQ(g.quad.y, std::floor(g.quad.y));
  }
}

TEST_F(Layout, AFullAtlasStartsOverAndTheTextIsLaidOutAgain) {
  auto s = settings({0, 0, 20000, 20000});
  s.size = Font::kMaxSize;
  s.horizontal = HorizontalWrapMode::Overflow;
  const LaidOutText first = TextLayout::build(s, "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  // Read between the two builds, because the second one has to raise it: at the largest size the
  // atlas cannot hold both sets of characters.
  const std::uint64_t gen = font->atlas(Font::kMaxSize, FontStyle::Normal).generation();
  const LaidOutText more = TextLayout::build(s, "abcdefghijklmnopqrstuvwxyz0123456789");
  EXPECT_GT(font->atlas(Font::kMaxSize, FontStyle::Normal).generation(), gen);
  EXPECT_TRUE(first.stale());
  EXPECT_FALSE(more.stale());
  // 26 letters and 10 digits: starting over midway must neither lose nor repeat a glyph.
  EXPECT_EQ(more.glyphs.size(), 36u);
}

TEST_F(Layout, ItCountsWhatDoesNotFitAndTellsWhetherEverythingShows) {
  struct Case {
    const char* text;
    RectF rect;
    HorizontalWrapMode horizontal;
    VerticalWrapMode vertical;
    // Lines left out by Truncate; Overflow keeps them all, so it gives 0 even when the text is too
    // high.
    int dropped;
    // Breaks inside a word, not at spaces: six W on six lines make 5.
    int breaks;
    // False for dropped lines, for split words and for a block larger than the rectangle, even if
    // every glyph was laid out.
    bool fits;
  };
  const std::vector<Case> cases = {
      {"one", {0, 0, 200, 40}, HorizontalWrapMode::Wrap, VerticalWrapMode::Truncate, 0, 0, true},
      {"one\ntwo\nthree", {0, 0, 200, 30}, HorizontalWrapMode::Wrap, VerticalWrapMode::Truncate, 2, 0, false},
      {"one\ntwo\nthree", {0, 0, 200, 30}, HorizontalWrapMode::Wrap, VerticalWrapMode::Overflow, 0, 0, false},
      {"one two three", {0, 0, 60, 30}, HorizontalWrapMode::Wrap, VerticalWrapMode::Truncate, 2, 0, false},
      {"WWWWWW", {0, 0, 30, 400}, HorizontalWrapMode::Wrap, VerticalWrapMode::Truncate, 0, 5, false},  // one W a line
      {"one two three", {0, 0, 40, 400}, HorizontalWrapMode::Overflow, VerticalWrapMode::Truncate, 0, 0, false},
      {"", {0, 0, 10, 10}, HorizontalWrapMode::Wrap, VerticalWrapMode::Truncate, 0, 0, false},  // an empty line is still a line box
  };
  for (const auto& c : cases) {
    auto s = settings(c.rect);
    s.horizontal = c.horizontal;
    s.vertical = c.vertical;
    const LaidOutText t = TextLayout::build(s, c.text);
    EXPECT_EQ(t.dropped_lines, c.dropped) << c.text;
    EXPECT_EQ(t.word_breaks, c.breaks) << c.text;
    EXPECT_EQ(t.fits(c.rect), c.fits) << c.text;
  }
}

TEST_F(Layout, BestFitTakesTheLargestSizeThatFits) {
  auto s = settings({0, 0, 150, 50});
  const std::string text = "a line that wraps";
  int chosen = 0;
  const LaidOutText t = TextLayout::build_best_fit(s, text, 6, 60, chosen);
  // Both bounds are excluded so that the text, not a limit of the range, decided the size; only
  // then must the next size up fail below.
  ASSERT_GT(chosen, 6);
  ASSERT_LT(chosen, 60);
  EXPECT_TRUE(t.fits(s.rect)) << chosen;
  s.size = chosen + 1;
  EXPECT_FALSE(TextLayout::build(s, text).fits(s.rect)) << chosen + 1;
  // A text that fits at the largest size takes it; one that fits at none gets the smallest.
  TextLayout::build_best_fit(s, "a", 6, 30, chosen);
  EXPECT_EQ(chosen, 30);
  // With no size that fits, the layout at the minimum comes back all the same, so callers have to
  // ask fits() to learn that text is missing or spills over.
  const LaidOutText squeezed = TextLayout::build_best_fit(s, "far too many words for so small a label, even at the smallest size it may take", 12, 30, chosen);
  EXPECT_EQ(chosen, 12);
  EXPECT_FALSE(squeezed.fits(s.rect));
  TextLayout::build_best_fit(s, "a", 20, 8, chosen);  // a max below the min: the min
  EXPECT_EQ(chosen, 20);
}

}  // namespace
}  // namespace gr
