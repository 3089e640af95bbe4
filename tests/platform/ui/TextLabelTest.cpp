#include <gtest/gtest.h>

#include <cmath>

#include "UiTestSupport.h"
#include "platform/engine/Log.h"
#include "platform/fonts/SystemFonts.h"
#include "platform/ui/Text.h"
#include "support/FontFixtures.h"

namespace gr {
namespace {

struct Ink {
  int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;  // inclusive pixel bounds
  bool empty() const { return right < 0; }
};

Ink ink_of(const Bitmap& b, Rgba8 background) {
  Ink k;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x)
      if (b.at(x, y) != background) {
        k.left = std::min(k.left, x);
        k.right = std::max(k.right, x);
        k.bottom = std::min(k.bottom, y);
        k.top = std::max(k.top, y);
      }
  return k;
}

// The pixels of `b` inside `k`, as a comparable block.
std::vector<Rgba8> patch(const Bitmap& b, const Ink& k) {
  std::vector<Rgba8> out;
  for (int y = k.bottom; y <= k.top; ++y)
    for (int x = k.left; x <= k.right; ++x) out.push_back(b.at(x, y));
  return out;
}

struct Label : ::testing::Test {
  testing::UiScene s{64, 40};
  FontPtr font = Font::load(testing::kDejaVuSans).value();
  Text* text = nullptr;
  const Rgba8 kBackground{0, 0, 0, 255};
  void SetUp() override {
    // A 48 × 30 label at (8, 5): 8 pixels of room on each side horizontally.
    text = &s.element("Label", 8, 5, 48, 30).add_component<Text>();
    text->font = font;
    text->font_size = 12;
    text->text = "Ag";
    text->color = {1, 1, 1, 1};
  }
  Ink render(TextAnchor a) {
    text->alignment = a;
    s.engine.step();
    return ink_of(s.screen(), kBackground);
  }
};

TEST_F(Label, EachAlignmentPlacesTheSameInkWhereTheLayoutSays) {
  const Ink base = render(TextAnchor::UpperLeft);
  ASSERT_FALSE(base.empty());
  const std::vector<Rgba8> shape = patch(s.screen(), base);
  const LaidOutText& laid = text->layout();
  const LineMetrics m = font->metrics(12);
  // In the label's local units (pivot at its lower-left): the block's left, centred and right
  // starts, its top, middle and bottom placements, rounded as the layout rounds them.
  const float free_x = 48 - laid.width, free_y = 30 - laid.height;
  const float top_baseline = 30 - m.ascender;
  for (int a = 0; a < 9; ++a) {
    const Ink ink = render(static_cast<TextAnchor>(a));
    const int col = a % 3, row = a / 3;
    const int dx = static_cast<int>(std::floor(free_x * col / 2 + 0.5f));
    const int dy = static_cast<int>(std::floor(top_baseline - free_y * row / 2 + 0.5f) - std::floor(top_baseline + 0.5f));
    EXPECT_EQ(ink.left, base.left + dx) << "alignment " << a;
    EXPECT_EQ(ink.bottom, base.bottom + dy) << "alignment " << a;
    EXPECT_EQ(patch(s.screen(), ink), shape) << "alignment " << a;  // whole-pixel placement: same pixels
    // The ink stays inside the label.
    EXPECT_GE(ink.left, 8);
    EXPECT_LE(ink.right, 8 + 47);
    EXPECT_GE(ink.bottom, 5);
    EXPECT_LE(ink.top, 5 + 29);
  }
}

TEST_F(Label, MissingGlyphsComeFromTheFallbackFontAndColourTintsThem) {
  auto liberation = Font::load(testing::kLiberationSans).value();
  text->text = "\xE2\x98\x83";  // a snowman, which Liberation Sans lacks
  text->alignment = TextAnchor::MiddleCenter;
  auto ink_patch = [&] { return patch(s.screen(), ink_of(s.screen(), kBackground)); };
  text->font = font;  // DejaVu Sans draws it
  s.engine.step();
  const std::vector<Rgba8> snowman = ink_patch();
  text->font = liberation;  // Liberation alone, without the system's fonts: its missing-glyph box
  SystemFonts::set_folders({});
  s.engine.step();
  const std::vector<Rgba8> box = ink_patch();
  SystemFonts::set_folders(SystemFonts::default_folders());
  EXPECT_NE(box, snowman);
  liberation->fallbacks.push_back(font);
  s.engine.step();
  EXPECT_EQ(ink_patch(), snowman);
  text->color = {1, 0, 0, 1};
  s.engine.step();
  const std::vector<Rgba8> red = ink_patch();
  ASSERT_EQ(red.size(), snowman.size());
  for (std::size_t i = 0; i < red.size(); ++i) {
    EXPECT_EQ(red[i].r, snowman[i].r);
    EXPECT_EQ(red[i].g, 0);
  }
}

TEST_F(Label, RotatedTextIsDrawnThroughTheAtlasBilinearly) {
  text->text = "I";
  text->font_size = 20;
  text->alignment = TextAnchor::MiddleCenter;
  s.engine.step();
  const Ink upright = ink_of(s.screen(), kBackground);
  text->transform().rect().pivot = {0.5f, 0.5f};
  text->transform().rect().anchored_position = {32, 20};
  text->transform().set_local_euler({0, 0, 90});
  s.engine.step();
  const Ink turned = ink_of(s.screen(), kBackground);
  // A tall bar turned on its side: wider than high.
  EXPECT_GT(upright.top - upright.bottom, upright.right - upright.left);
  EXPECT_GT(turned.right - turned.left, turned.top - turned.bottom);
}

TEST_F(Label, AnEmojiIsDrawnInItsOwnColoursScaledToTheFontSize) {
  text->text = "\U0001F600";  // a grinning face: from the system's colour emoji font
  text->font_size = 20;
  text->alignment = TextAnchor::MiddleCenter;
  auto count = [&](auto&& wanted) {
    int n = 0;
    for (const Rgba8 p : s.screen().pixels()) n += wanted(p) ? 1 : 0;
    return n;
  };
  auto yellow = [](Rgba8 p) { return p.r > 180 && p.g > 110 && p.b < 90; };
  for (const Color tint : {Color{1, 1, 1, 1}, Color{0, 0, 1, 1}}) {
    text->color = tint;  // the label's colour does not tint a colour glyph
    s.engine.step();
    const Ink ink = ink_of(s.screen(), kBackground);
    ASSERT_FALSE(ink.empty());
    EXPECT_NEAR(ink.top - ink.bottom + 1, 20 * 1.17, 3) << "about as high as the strike's pictures at 20 pixels an em";
    EXPECT_GT(count(yellow), 100);
  }
  text->color = {1, 1, 1, 0.5f};  // its opacity does
  s.engine.step();
  EXPECT_EQ(count(yellow), 0);
  EXPECT_GT(count([](Rgba8 p) { return p.r > 90 && p.r < 140 && p.b < 50; }), 100);
}

TEST_F(Label, TextThatDoesNotFitIsOneWarningNamingTheLabelForEachText) {
  LogCapture log;
  text->text = "one\ntwo\nthree";  // three lines in a 30-unit label at 12 pixels: two show
  text->font_size = 12;
  s.engine.run(3);
  text->alignment = TextAnchor::MiddleCenter;  // laid out again: still the same text
  s.engine.step();
  auto warnings = log.texts(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
  EXPECT_NE(warnings[0].find("'Canvas/Label'"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("1 of 3 lines are cut off: \"one\ntwo\nthree\""), std::string::npos) << warnings[0];
  text->text = "fits";
  s.engine.step();
  text->text = "one\ntwo\nthree";  // the same text again after one that fitted: a new warning
  s.engine.step();
  EXPECT_EQ(log.count(LogLevel::Warning), 2u);
}

TEST_F(Label, ABestFitLabelShrinksTheTextInsteadOfCuttingItOff) {
  LogCapture log;
  text->text = "one\ntwo\nthree";
  text->font_size = 12;
  text->resize_text_for_best_fit = true;
  text->resize_text_min_size = 4;
  text->resize_text_max_size = 30;
  s.engine.step();
  EXPECT_LT(text->drawn_size(), 12);
  EXPECT_GE(text->drawn_size(), 4);
  EXPECT_EQ(text->layout().lines, 3);
  EXPECT_EQ(log.count(LogLevel::Warning), 0u);
  text->text = "Ag";
  EXPECT_GT(text->drawn_size(), 12) << "a short text grows to fill the label";
  text->resize_text_min_size = 20;  // too large for three lines in 30 units
  text->text = "one\ntwo\nthree";
  s.engine.step();
  EXPECT_EQ(text->drawn_size(), 20);
  ASSERT_EQ(log.count(LogLevel::Warning), 1u);
  EXPECT_NE(log.texts(LogLevel::Warning)[0].find("even at resizeTextMinSize 20"), std::string::npos);
}

TEST_F(Label, OnlyTheFirstTenThousandCharactersAreLaidOut) {
  // Overflowing both ways, so every character the label takes gets a glyph.
  text->horizontal_overflow = HorizontalWrapMode::Overflow;
  text->vertical_overflow = VerticalWrapMode::Overflow;
  text->text = std::string(Text::kMaxCharacters - 1, 'a') + "\xC3\xA9" + std::string(5000, 'b');  // ..., é, b...
  const LaidOutText& laid = text->layout();
  EXPECT_EQ(laid.glyphs.size(), Text::kMaxCharacters);
  text->text = "Ag";
  EXPECT_EQ(text->layout().glyphs.size(), 2u);
}

TEST(LabelCharacters, CountAndCutAtWholeCharacters) {
  struct Case {
    std::string text;
    std::size_t count;
    std::size_t keep;
    std::string kept;
  };
  for (const Case& c : {Case{"", 0, 3, ""}, Case{"abc", 3, 2, "ab"}, Case{"abc", 3, 5, "abc"},
                        Case{"\xC3\xA9t\xC3\xA9", 3, 1, "\xC3\xA9"},            // é t é
                        Case{"\xE0\xA4\x95\xF0\x9F\x98\x80x", 3, 2, "\xE0\xA4\x95\xF0\x9F\x98\x80"}}) {  // क 😀 x
    EXPECT_EQ(Text::character_count(c.text), c.count) << c.text;
    EXPECT_EQ(Text::first_characters(c.text, c.keep), c.kept) << c.text;
  }
}

}  // namespace
}  // namespace gr
