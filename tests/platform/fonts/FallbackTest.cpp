// The last links of the fallback chain: the system's Noto fonts by script, colour emoji, and the
// box for a character no font has.
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "platform/fonts/Font.h"
#include "platform/fonts/SystemFonts.h"
#include "platform/fonts/TextLayout.h"
#include "platform/fonts/TextShaper.h"
#include "support/FontFixtures.h"

namespace gr {
namespace {

FontPtr liberation() {
  static FontPtr font = Font::load(testing::kLiberationSans).value();
  return font;
}

TEST(SystemFallback, ACharacterTheFontLacksComesFromTheNotoFontOfItsScript) {
  struct Case {
    char32_t c;
    const char* font;
  };
  const std::vector<Case> cases = {
      {U'\u0645', "NotoSansArabic-Regular"},      // Arabic meem
      {U'\u0915', "NotoSansDevanagari-Regular"},  // Devanagari ka
      {U'\u0B95', "NotoSansTamil-Regular"},       // Tamil ka
      {U'\u0E01', "NotoSansThai-Regular"},        // Thai ko kai
      {U'\u10D0', "NotoSansGeorgian-Regular"},    // Georgian an
      {U'\U0001F600', "NotoColorEmoji"},          // grinning face
      {U'\u2603', "NotoColorEmoji"},              // snowman: an emoji before the symbol fonts
      {U'\u2A0C', "NotoSansMath-Regular"},        // quadruple integral: no script, a general font
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(liberation()->has_character(c.c)) << std::hex << static_cast<unsigned>(c.c);
    EXPECT_EQ(liberation()->font_for(c.c).name, c.font) << std::hex << static_cast<unsigned>(c.c);
  }
  EXPECT_EQ(&liberation()->font_for(U'a'), liberation().get()) << "what the font has stays with it";
}

TEST(SystemFallback, TheFontsOwnAndDefaultFallbacksComeBeforeTheSystems) {
  FontPtr amiri = Font::load(testing::kAmiri).value();
  FontPtr font = Font::load(testing::kLiberationSans).value();
  Font::set_default_fallbacks({amiri});
  EXPECT_EQ(&font->font_for(U'\u0645'), amiri.get());
  Font::set_default_fallbacks({});
  FontPtr lohit = Font::load(testing::kLohitDevanagari).value();
  font->fallbacks.push_back(lohit);
  EXPECT_EQ(&font->font_for(U'\u0915'), lohit.get());
}

TEST(ColourEmoji, GlyphsAreColourPicturesScaledToTheSizeAskedFor) {
  Font& emoji = liberation()->font_for(U'\U0001F600');
  ASSERT_TRUE(emoji.face().colour_bitmaps());
  for (int size : {16, 32, 64}) {
    GlyphAtlas& atlas = emoji.atlas(size, FontStyle::Normal);
    ASSERT_TRUE(atlas.colour());
    const GlyphEntry& e = atlas.ensure(emoji.face().glyph_index(U'\U0001F600'));
    // The strike's pictures are about 1.2 em high and wide (136 × 128 pixels at 109 per em).
    EXPECT_NEAR(e.rect.height, size * 1.17, 2) << size;
    EXPECT_NEAR(e.rect.width, size * 1.25, 2) << size;
    EXPECT_NEAR(e.top, size * 0.93, 2) << size;
    int yellow = 0, clear = 0;
    for (int y = e.rect.y; y < e.rect.y + e.rect.height; ++y)
      for (int x = e.rect.x; x < e.rect.x + e.rect.width; ++x) {
        const Rgba8 p = atlas.colour_bitmap().at(x, y);
        if (p.a == 255 && p.r > 200 && p.g > 120 && p.b < 100) ++yellow;
        if (p.a == 0) ++clear;
      }
    EXPECT_GT(yellow, e.rect.width * e.rect.height / 4) << "the face is yellow, " << size;
    EXPECT_GT(clear, 0) << "around the face is transparent, " << size;
  }
}

TEST(ColourEmoji, AnEmojiSequenceStaysInTheEmojiFont) {
  // A thumbs-up with a skin tone, and a family joined by zero-width joiners.
  for (const char* text : {"\U0001F44D\U0001F3FD", "\U0001F468\u200D\U0001F469\u200D\U0001F467"}) {
    const auto glyphs = TextShaper::shape(*liberation(), std::string("a ") + text, 32, FontStyle::Normal);
    ASSERT_GE(glyphs.size(), 3u) << text;
    EXPECT_EQ(glyphs.back().font->name, "NotoColorEmoji") << text;
    EXPECT_EQ(glyphs.size(), 3u) << text << ": the font joins the sequence into one picture";
  }
}

TEST(MissingCharacter, IsABoxAndOneWarningNamingItsCodePoint) {
  LogCapture log;
  FontPtr dejavu = Font::load(testing::kDejaVuSans).value();
  TextSettings s;
  s.font = dejavu;
  s.size = 20;
  s.rect = {0, 0, 400, 40};
  const LaidOutText first = TextLayout::build(s, "a\U0010FFFD b");
  const LaidOutText again = TextLayout::build(s, "\U0010FFFD\U0010FFFD");
  EXPECT_EQ(first.glyphs.size(), 3u) << "the box has ink like a letter";
  EXPECT_EQ(again.glyphs.size(), 2u);
  const auto warnings = log.texts(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u) << ::testing::PrintToString(warnings);
  EXPECT_NE(warnings[0].find("U+10FFFD"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("drawn as a box"), std::string::npos) << warnings[0];
}

TEST(MissingCharacter, CharactersThatDrawNothingAreNeverMissing) {
  LogCapture log;
  FontPtr dejavu = Font::load(testing::kDejaVuSans).value();
  TextSettings s;
  s.font = dejavu;
  s.size = 20;
  s.rect = {0, 0, 400, 40};
  // Zero-width joiner, variation selector 16, a tag character, word joiner, a C1 control.
  TextLayout::build(s, "a\u200D\uFE0Fb\U000E0061\u2060\u0085c");
  EXPECT_EQ(log.count(LogLevel::Warning), 0u) << ::testing::PrintToString(log.texts(LogLevel::Warning));
}

}  // namespace
}  // namespace gr
