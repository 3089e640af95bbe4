#include <gtest/gtest.h>

#include "platform/fonts/Font.h"
#include "platform/fonts/SystemFonts.h"
#include "platform/fonts/TextShaper.h"
#include "platform/fonts/Utf8.h"
#include "platform/render/RenderValues.h"
#include "support/FontFixtures.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

constexpr char32_t kSnowman = 0x2603;  // in DejaVu Sans, not in Liberation Sans

TEST(Font, LoadingRefusesMissingAndNonFontFilesByName) {
  testing::TempFolder dir;
  testing::write_file(dir / "notes.ttf", "just some text, not a font");
  const auto missing = Font::load(dir / "missing.ttf");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("missing.ttf"), std::string::npos);
  const auto notes = Font::load(dir / "notes.ttf");
  ASSERT_FALSE(notes.ok());
  EXPECT_NE(notes.error().find("notes.ttf"), std::string::npos) << notes.error();
  EXPECT_NE(notes.error().find("TrueType or OpenType"), std::string::npos) << notes.error();
}

TEST(Font, RequestedCharactersGoIntoTheAtlasOfTheirSizeAndStyle) {
  auto font = Font::load(testing::kDejaVuSans).value();
  EXPECT_EQ(font->name, "DejaVuSans");
  EXPECT_FALSE(font->has_cached('A', 24, FontStyle::Normal));
  EXPECT_EQ(font->request_characters("AB A", 24, FontStyle::Normal), 3);  // A, B, space
  EXPECT_EQ(font->request_characters("BA", 24, FontStyle::Normal), 0);
  EXPECT_TRUE(font->has_cached('A', 24, FontStyle::Normal));
  EXPECT_FALSE(font->has_cached('A', 25, FontStyle::Normal));
  EXPECT_FALSE(font->has_cached('A', 24, FontStyle::Bold));
  EXPECT_EQ(font->atlas(24, FontStyle::Normal).glyph_count(), 3u);
  // The glyph's coverage is in the atlas.
  const GlyphAtlas& atlas = font->atlas(24, FontStyle::Normal);
  const GlyphEntry* a = atlas.find(font->face().glyph_index('A'));
  ASSERT_TRUE(a);
  int ink = 0;
  for (int y = a->rect.y; y < a->rect.y + a->rect.height; ++y)
    for (int x = a->rect.x; x < a->rect.x + a->rect.width; ++x) ink += atlas.bitmap().at(x, y) > 128;
  EXPECT_GT(ink, 20);
  // Bold is wider than regular.
  font->request_characters("A", 24, FontStyle::Bold);
  EXPECT_GT(font->atlas(24, FontStyle::Bold).find(font->face().glyph_index('A'))->rect.width, a->rect.width);
}

TEST(Font, MissingCharactersComeFromTheFallbackFont) {
  auto liberation = Font::load(testing::kLiberationSans).value();
  auto dejavu = Font::load(testing::kDejaVuSans).value();
  ASSERT_FALSE(liberation->has_character(kSnowman));
  ASSERT_TRUE(dejavu->has_character(kSnowman));
  SystemFonts::set_folders({});  // no system fonts: this font and its fallbacks only
  EXPECT_EQ(&liberation->font_for(kSnowman), liberation.get());  // no fallback yet: its own box
  liberation->fallbacks.push_back(dejavu);
  EXPECT_EQ(&liberation->font_for(kSnowman), dejavu.get());
  EXPECT_EQ(&liberation->font_for('a'), liberation.get());
  liberation->request_characters("a\xE2\x98\x83", 20, FontStyle::Normal);
  EXPECT_TRUE(dejavu->atlas(20, FontStyle::Normal).find(dejavu->face().glyph_index(kSnowman)));
  EXPECT_EQ(liberation->atlas(20, FontStyle::Normal).glyph_count(), 1u);
  // Shaping splits the text into runs by font; spaces stay with the run they are in.
  const auto glyphs = TextShaper::shape(*liberation, "a \xE2\x98\x83 b", 20, FontStyle::Normal);
  ASSERT_EQ(glyphs.size(), 5u);
  EXPECT_EQ(glyphs[0].font, liberation.get());
  EXPECT_EQ(glyphs[1].font, liberation.get());
  EXPECT_EQ(glyphs[2].font, dejavu.get());
  EXPECT_EQ(glyphs[2].cluster, 2u);
  EXPECT_EQ(glyphs[4].font, liberation.get());
  // The default fallbacks are searched after the font's own list.
  liberation->fallbacks.clear();
  Font::set_default_fallbacks({dejavu});
  EXPECT_EQ(&liberation->font_for(kSnowman), dejavu.get());
  Font::set_default_fallbacks({});
  SystemFonts::set_folders(SystemFonts::default_folders());
}

TEST(Font, ShapingAppliesTheFontsKerningAndMarks) {
  auto font = Font::load(testing::kDejaVuSans).value();
  auto width = [&](const char* s) {
    float w = 0;
    for (const auto& g : TextShaper::shape(*font, s, 40, FontStyle::Normal)) w += g.advance;
    return w;
  };
  EXPECT_LT(width("AV"), width("A") + width("V"));  // a kerning pair
  // "e" + combining acute: the mark takes no advance of its own.
  const auto marked = TextShaper::shape(*font, "e\xCC\x81", 40, FontStyle::Normal);
  float w = 0;
  for (const auto& g : marked) w += g.advance;
  EXPECT_FLOAT_EQ(w, width("e"));
}

TEST(Utf8, MalformedBytesBecomeReplacementCharacters) {
  const auto cps = decode_utf8("a\xC3\xA9\xFF\xE2\x98");
  ASSERT_EQ(cps.size(), 5u);
  EXPECT_EQ(cps[0].value, U'a');
  EXPECT_EQ(cps[1].value, U'\u00E9');
  EXPECT_EQ(cps[1].length, 2u);
  EXPECT_EQ(cps[2].value, 0xFFFDu);
  EXPECT_EQ(cps[3].value, 0xFFFDu);  // a cut-off sequence, byte by byte
  EXPECT_EQ(cps[4].value, 0xFFFDu);
  EXPECT_EQ(cps[4].offset, 5u);
}

}  // namespace
}  // namespace gr
