#include <gtest/gtest.h>

#include "platform/fonts/Font.h"
#include "platform/fonts/TextLayout.h"
#include "platform/fonts/TextShaper.h"
#include "support/FontFixtures.h"

namespace gr {
namespace {

// "ببب" (three BEH), "مرحبا" (marhaban), "कि" (KA, VOWEL SIGN I), "क्ष" (KA, VIRAMA, SSA).
constexpr const char* kBehs = "\xD8\xA8\xD8\xA8\xD8\xA8";
constexpr const char* kBeh = "\xD8\xA8";
constexpr const char* kMarhaban = "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7";
constexpr const char* kKi = "\xE0\xA4\x95\xE0\xA4\xBF";
constexpr const char* kKsha = "\xE0\xA4\x95\xE0\xA5\x8D\xE0\xA4\xB7";

std::vector<std::uint32_t> clusters(const std::vector<ShapedGlyph>& glyphs) {
  std::vector<std::uint32_t> out;
  for (const auto& g : glyphs) out.push_back(g.cluster);
  return out;
}

struct Shaping : ::testing::Test {
  FontPtr amiri = Font::load(testing::kAmiri).value();
  FontPtr lohit = Font::load(testing::kLohitDevanagari).value();
};

TEST_F(Shaping, ArabicLettersJoinIntoTheirInitialMedialAndFinalForms) {
  const auto joined = TextShaper::shape(*amiri, kBehs, 40, FontStyle::Normal);
  const auto alone = TextShaper::shape(*amiri, kBeh, 40, FontStyle::Normal);
  ASSERT_EQ(alone.size(), 1u);
  ASSERT_GE(joined.size(), 3u);
  // No letter of the joined word is drawn with the isolated form.
  for (const auto& g : joined) EXPECT_NE(g.glyph, alone[0].glyph);
  for (const auto& g : joined) EXPECT_EQ(g.level, 1) << "Arabic runs right to left";
}

TEST_F(Shaping, ARightToLeftRunIsDrawnFromItsLastLetterOnTheLeft) {
  const auto logical = TextShaper::shape(*amiri, kMarhaban, 40, FontStyle::Normal);
  const auto visual = TextShaper::visual_order(logical);
  ASSERT_FALSE(visual.empty());
  // Logical order ascends through the text; drawing order puts the first letter (cluster 0) last.
  const auto order = clusters(logical);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  EXPECT_EQ(visual.back().cluster, 0u);
  EXPECT_GT(visual.front().cluster, visual.back().cluster);
}

TEST_F(Shaping, MixedLinesKeepEachRunInItsOwnDirection) {
  struct Case {
    std::string text;
    std::vector<std::uint32_t> expected;  // clusters, left to right
  };
  // "ab " then the Arabic word: a left-to-right paragraph, the Arabic run reversed on its right.
  // The Arabic word then " ab": a right-to-left paragraph: "ab" on the left, the word on its right.
  const std::string word = kMarhaban;  // 5 letters of 2 bytes
  const std::vector<Case> cases = {
      {"ab " + word, {0, 1, 2}},
      {word + " ab", {11, 12}},
  };
  for (const Case& c : cases) {
    const auto visual = TextShaper::visual_order(TextShaper::shape(*amiri, c.text, 30, FontStyle::Normal));
    ASSERT_GE(visual.size(), c.expected.size()) << c.text;
    for (std::size_t i = 0; i < c.expected.size(); ++i) EXPECT_EQ(visual[i].cluster, c.expected[i]) << c.text << " #" << i;
    // The Arabic word follows, its first letter at the far end.
    std::vector<std::uint32_t> arabic;
    for (const auto& g : visual)
      if (g.level & 1) arabic.push_back(g.cluster);
    ASSERT_FALSE(arabic.empty()) << c.text;
    EXPECT_TRUE(std::is_sorted(arabic.rbegin(), arabic.rend())) << c.text;
  }
}

TEST_F(Shaping, DevanagariPlacesTheVowelSignIBeforeItsConsonantAndJoinsConjuncts) {
  const auto ki = TextShaper::visual_order(TextShaper::shape(*lohit, kKi, 40, FontStyle::Normal));
  ASSERT_EQ(ki.size(), 2u);
  EXPECT_NE(ki[0].glyph, lohit->face().glyph_index(U'\u0915')) << "the sign i is drawn left of KA";
  EXPECT_EQ(ki[1].glyph, lohit->face().glyph_index(U'\u0915'));
  const auto ksha = TextShaper::shape(*lohit, kKsha, 40, FontStyle::Normal);
  EXPECT_LT(ksha.size(), 3u) << "KA + VIRAMA + SSA form one conjunct";
}

TEST_F(Shaping, TrailingSpacesTakeNoRoomAtTheEndOfARightToLeftLine) {
  const std::string word = kMarhaban;
  const auto visual = TextShaper::visual_order(TextShaper::shape(*amiri, word + "   ", 30, FontStyle::Normal));
  for (const auto& g : visual) EXPECT_FALSE(g.is_space);
}

TEST_F(Shaping, WrappedArabicKeepsTheFirstWordOnTheFirstLine) {
  const std::string word = kMarhaban;
  TextSettings s;
  s.font = amiri;
  s.size = 30;
  const float one = TextLayout::build(s, word).width;
  s.rect = {0, 0, one * 1.5f, 200};
  s.vertical = VerticalWrapMode::Overflow;
  const std::string two = word + " " + kBehs;
  const LaidOutText laid = TextLayout::build(s, two);
  EXPECT_EQ(laid.lines, 2);
  EXPECT_NEAR(laid.width, one, 1.0f);
}

}  // namespace
}  // namespace gr
