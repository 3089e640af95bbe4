// FreeType, HarfBuzz and FriBidi are not linked: the first font opened loads them. This
// executable links the text library alone (not the three), so it sees the process as the app does.
#include "platform/fonts/TextLibraries.h"

#include <gtest/gtest.h>

#include "platform/fonts/Font.h"
#include "platform/fonts/TextShaper.h"
#include "support/FontFixtures.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

bool any_in_process() {
  for (SharedLibrary* library : text_libraries::libraries())
    if (library->in_process()) return true;
  return false;
}

TEST(TextLibraries, LoadWithTheFirstFontAndShapeText) {
  EXPECT_FALSE(any_in_process()) << "nothing has opened a font yet";

  // A font file that cannot be read is refused before any of them is needed.
  testing::TempFolder dir;
  const auto missing = Font::load(dir / "missing.ttf");
  ASSERT_FALSE(missing.ok());
  EXPECT_FALSE(any_in_process());

  auto font = Font::load(testing::kDejaVuSans);
  ASSERT_TRUE(font.ok()) << font.error();
  for (SharedLibrary* library : text_libraries::libraries()) EXPECT_TRUE(library->in_process()) << library->soname();

  // HarfBuzz shapes, FriBidi gives the Hebrew word an odd (right-to-left) level, FreeType draws.
  const std::vector<ShapedGlyph> glyphs = TextShaper::shape(*font.value(), "ab \xD7\xA9\xD7\x9C", 24, FontStyle::Normal);
  ASSERT_EQ(glyphs.size(), 5u);
  EXPECT_EQ(glyphs.front().level, 0);
  EXPECT_EQ(glyphs.back().level & 1, 1);
  EXPECT_GT(glyphs.front().advance, 0.0f);
  EXPECT_EQ(font.value()->request_characters("ab", 24, FontStyle::Normal), 2);
}

}  // namespace
}  // namespace gr
