/*
 * These tests check how text is fitted into a label's frame and how a fill turns a composition
 * with named slots into a finished one. Fitting changes the item in place, so the tests then
 * compare its words with the input and lay the result out again to measure it. The fill tests
 * build compositions by hand, apply lines, colours and a target shape, and read back the same
 * object. Labels share one font, so the measurements in fitting and checking agree.
 */
#include <gtest/gtest.h>

#include <regex>

#include "app/TemplateFill.h"
#include "platform/fonts/TextLayout.h"
#include "support/FontFixtures.h"

namespace gr::app {
namespace {

// The font is loaded on the first call and kept in a static, so later labels reuse the same
// object.
FontPtr sans() {
  static FontPtr font = Font::load(gr::testing::kDejaVuSans).value();
  return font;
}

ComposedItem label(std::string text, Vec2 frame, int size) {
  ComposedItem item;
  item.text = std::move(text);
  item.size = frame;
  item.font = sans();
  item.font_size = size;
  return item;
}

// Both directions are set to overflow so that the layout adds no line breaks of its own and cuts
// nothing. The measured size then depends only on the breaks and font size that fit_text left in
// the item; wrapping here would hide a line that is still too wide.
LaidOutText laid_out(const ComposedItem& item) {
  TextSettings s;
  s.font = item.font;
  s.size = item.font_size;
  s.anchor = item.alignment;
  s.horizontal = HorizontalWrapMode::Overflow;
  s.vertical = VerticalWrapMode::Overflow;
  s.rect = {0, 0, item.size.x, item.size.y};
  return TextLayout::build(s, item.text);
}

// The text with line breaks read as spaces: what a person wrote, whatever the fitting did.
std::string words_of(const std::string& text) { return std::regex_replace(text, std::regex("\n"), " "); }

TEST(TemplateFill, FittingWrapsOrShrinksAndNeverDropsText) {
  struct Case {
    const char* what;
    std::string text;
    Vec2 frame;
    bool wraps;
    bool shrinks;
  };
  // The two sentence cases share their text and width and differ only in height, 500 against 130,
  // so it is the height that forces the smaller font in the second.
  const std::vector<Case> cases = {
      {"a short line is left as it is", "Hello", {800, 120}, false, false},
      {"a long sentence wraps at spaces in a tall frame",
       "A long line of words that is much wider than its slot and must be broken into lines", {700, 500}, true, false},
      {"a long sentence in a low frame wraps and shrinks",
       "A long line of words that is much wider than its slot and must be broken into lines", {700, 130}, true, true},
      {"one word wider than the frame shrinks", "Supercalifragilisticexpialidocious", {400, 120}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComposedItem item = label(c.text, c.frame, 64);
    fit_text(item);
    // This holds only if each break replaces a space: a break put inside a word would read back as
    // an extra space and fail.
    EXPECT_EQ(words_of(item.text), c.text);
    EXPECT_EQ(item.text.find('\n') != std::string::npos, c.wraps) << item.text;
    EXPECT_EQ(item.font_size < 64, c.shrinks) << item.font_size;
    const LaidOutText laid = laid_out(item);
    EXPECT_LE(laid.width, c.frame.x + 0.5f);
    EXPECT_LE(laid.height, c.frame.y + 0.5f);
  }
}

TEST(TemplateFill, TextTooLongForTheSmallestSizeOverflowsWhole) {
  std::string text;
  for (int i = 0; i < 120; ++i) text += "word ";
  // Dropping the last space leaves 599 characters ending in a word, so the comparison does not
  // depend on how a trailing space is treated.
  text.pop_back();
  ComposedItem item = label(text, {200, 40}, 64);
  fit_text(item);
  // The frame is not checked here, because at the smallest size the text is expected to spill out
  // of it.
  EXPECT_EQ(item.font_size, kSmallestFittedSize);
  EXPECT_EQ(words_of(item.text), text);
}

TEST(TemplateFill, LinesGoToTheSlotsInOrderAndUnfilledSlotsAreLeftOut) {
  Composition c;
  // Two labels share the slot "title", so one line must fill both. The bar has no slot and stays
  // even though no line is meant for it.
  ComposedItem glow = label("", {800, 120}, 40);
  glow.slot = "title";
  glow.color = {1, 0, 1, 0.25f};
  ComposedItem title = glow;
  title.color = {1, 1, 1, 1};
  ComposedItem bar;
  bar.kind = ItemKind::Picture;
  bar.position = {640, 0};
  bar.size = {1280, 10};
  ComposedItem subtitle = label("", {800, 80}, 30);
  subtitle.slot = "subtitle";
  c.items = {glow, title, bar, subtitle};

  TemplateFill fill;
  fill.lines = {"Hi"};
  fill.colour = Color{0, 1, 0, 1};
  fill.background = Color{0, 0, 0, 1};
  fill.aspect = Aspect::Square;
  // The fill changes its argument, so it works on a copy and leaves the template unfilled for the
  // second attempt below.
  Composition filled = c;
  fill.apply(filled);
  ASSERT_EQ(filled.items.size(), 3u);  // the subtitle had no line
  EXPECT_EQ(filled.items[0].text, "Hi");
  EXPECT_EQ(filled.items[1].text, "Hi");
  // Every item of the slot takes the colour, keeping its own opacity.
  EXPECT_EQ(filled.items[0].color, (Color{0, 1, 0, 0.25f}));
  EXPECT_EQ(filled.items[1].color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(filled.background, (Color{0, 0, 0, 1}));
  // Squeezed onto the square canvas.
  EXPECT_EQ(filled.aspect, Aspect::Square);
  // The width goes from 1280 to 720, a ratio of 0.5625: 640 becomes 360 and 1280 becomes 720.
  EXPECT_FLOAT_EQ(filled.items[2].position.x, 360);
  EXPECT_FLOAT_EQ(filled.items[2].size.x, 720);

  // Three lines would match the three labels but exceed the two distinct slots, so the exception
  // shows that the limit counts slot names, not items.
  fill.lines = {"a", "b", "c"};
  Composition too_many = c;
  EXPECT_THROW(fill.apply(too_many), std::invalid_argument);
}

// A layout made for one shape, asked for in another, is scaled by the ratio of the canvases in
// each direction (positions from the centre, and sizes); the shape it already has changes nothing.
TEST(TemplateFill, ALayoutIsMappedOntoTheShapeAskedFor) {
  struct Case {
    Aspect from;
    // An empty value asks for no shape, and the composition keeps its own.
    std::optional<Aspect> to;
    Vec2 position, size;  // of an item at (320, -180), 400 x 120
  };
  // From landscape to story, x scales by 720/1280 and y by 1280/720: 320 becomes 180, -180 becomes
  // -320 and the height 120 becomes 213.333. Square and story are equally wide, so only y changes
  // between them.
  const std::vector<Case> cases = {
      {Aspect::Landscape, std::nullopt, {320, -180}, {400, 120}},
      {Aspect::Landscape, Aspect::Landscape, {320, -180}, {400, 120}},
      {Aspect::Landscape, Aspect::Square, {180, -180}, {225, 120}},
      {Aspect::Landscape, Aspect::Story, {180, -320}, {225, 213.333f}},
      {Aspect::Story, Aspect::Story, {320, -180}, {400, 120}},
      {Aspect::Square, Aspect::Story, {320, -320}, {400, 213.333f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(aspect_name(c.from)) + " to " + (c.to ? std::string(aspect_name(*c.to)) : "its own"));
    Composition composition;
    composition.aspect = c.from;
    ComposedItem bar;
    bar.kind = ItemKind::Picture;
    bar.position = {320, -180};
    bar.size = {400, 120};
    composition.items = {bar};
    // No lines are given, and the bar has no slot, so it survives the fill and is still item 0
    // when checked.
    TemplateFill fill;
    fill.aspect = c.to;
    fill.apply(composition);
    EXPECT_EQ(composition.aspect, c.to.value_or(c.from));
    EXPECT_NEAR(composition.items[0].position.x, c.position.x, 0.01);
    EXPECT_NEAR(composition.items[0].position.y, c.position.y, 0.01);
    EXPECT_NEAR(composition.items[0].size.x, c.size.x, 0.01);
    EXPECT_NEAR(composition.items[0].size.y, c.size.y, 0.01);
  }
}

}  // namespace
}  // namespace gr::app
