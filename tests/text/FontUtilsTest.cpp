/*
 * Checks the glyph set, the routine that draws one glyph of it per frame, and the fontCache
 * component that runs this routine for a label and then sets the label's text. The fixture puts
 * the label, the fontCache and a one-shot updater on one object; a test hands the updater a call,
 * steps the engine and counts frames to see when glyphs, text or errors appear.
 */
#include "text/FontUtils.h"

#include <gtest/gtest.h>

#include "text/TextTestSupport.h"
#include "text/fontCache.h"

namespace gr {
namespace {

// Runs `action` once, inside the update phase of the next frame.
struct OnNextUpdate : Component {
  std::function<void()> action;
  void update() override {
    // The action is taken out before it is called, so it runs once, and an action that sets a new
    // one leaves that for a later update.
    if (auto a = std::exchange(action, nullptr)) a();
  }
};

struct PreCache : ::testing::Test {
  // Members are initialised in this order: the engine comes from the world, and the components
  // come from the item.
  testing::TextWorld world;
  Engine& engine = world.engine;
  FontPtr font = Font::load(testing::kDejaVuSans).value();
  GameObject& item = engine.create_object("Item");
  Text& label = item.add_component<Text>();
  fontCache& cache = item.add_component<fontCache>();
  OnNextUpdate& later = item.add_component<OnNextUpdate>();

  PreCache() {
    label.font = font;
    label.font_size = 31;
  }
  // Between steps this is the number of the coming frame; inside a step it is the frame being run.
  std::int64_t frame() const { return engine.time().frame_count; }
  // Calls cacheFontNow inside the next frame and returns that frame's number.
  std::int64_t call_in_next_frame(const std::string& text) {
    const std::int64_t at = frame();
    later.action = [this, text] { cache.cache_font_now(text); };
    engine.step();
    return at;
  }
};

TEST(FontUtilsGlyphs, AreTheLettersDigitsThirtyTwoPunctuationMarksAndASpace) {
  const std::string_view g = FontUtils::kAllGlyphs;
  ASSERT_EQ(g.size(), 95u);
  EXPECT_EQ(g.substr(0, 26), "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(g.substr(26, 26), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(g.substr(52, 10), "0123456789");
  const int punctuation[] = {0x21, 0x40, 0x23, 0x24, 0x25, 0x5E, 0x26, 0x2A, 0x28, 0x29, 0x2D,
                             0x5F, 0x2B, 0x3D, 0x7E, 0x60, 0x5B, 0x5D, 0x7B, 0x7D, 0x7C, 0x5C,
                             0x3A, 0x3B, 0x22, 0x27, 0x3C, 0x3E, 0x2C, 0x2E, 0x3F, 0x2F};
  // The marks start at 62, after 26 + 26 + 10 letters and digits, and end at 93, which leaves 94
  // for the space.
  for (std::size_t i = 0; i < 32; ++i) EXPECT_EQ(static_cast<int>(g[62 + i]), punctuation[i]) << i;
  EXPECT_EQ(g[94], ' ');
}

TEST_F(PreCache, DrawsOneCharacterPerFrameAndCallsBackAtTheEndOfThe95thFrame) {
  std::int64_t called_in = -1;
  bool rendered_before_callback = false;  // the callback runs after the frame's cameras
  std::int64_t rendered_in = -1;
  // The probe notes the frame in the Render phase, so the callback finds its own frame number
  // there only if rendering has already happened in that frame.
  engine.add_system(SystemPhase::Render, "probe", [&] { rendered_in = frame(); });
  const std::int64_t start = frame();
  engine.start_routine({1, item.id(), "test"}, FontUtils::GetPreCacheRoutine(label, [&] {
                         called_in = frame();
                         rendered_before_callback = rendered_in == frame();
                       }));
  // Started between frames, the routine counts as started in the coming frame: its first
  // character is drawn at once, each further one a frame later.
  EXPECT_TRUE(font->has_cached('a', 31, FontStyle::Normal));
  EXPECT_FALSE(font->has_cached('b', 31, FontStyle::Normal));
  engine.step();  // frame `start`
  EXPECT_FALSE(font->has_cached('b', 31, FontStyle::Normal));
  engine.step();  // frame `start + 1`
  EXPECT_TRUE(font->has_cached('b', 31, FontStyle::Normal));
  EXPECT_FALSE(font->has_cached('c', 31, FontStyle::Normal));
  while (frame() < start + 95) engine.step();
  // Frames start to start + 94 have run. Character k is drawn in frame start + k ('b', k = 1, in
  // start + 1), so the last one, k = 94, has just been drawn and the callback is due one frame
  // later.
  EXPECT_EQ(font->atlas(31, FontStyle::Normal).glyph_count(), 95u);
  EXPECT_EQ(called_in, -1);
  engine.step();
  EXPECT_EQ(called_in, start + 95);
  EXPECT_TRUE(rendered_before_callback);
  // Other sizes and styles are left alone.
  EXPECT_FALSE(font->has_cached('a', 30, FontStyle::Normal));
  EXPECT_FALSE(font->has_cached('a', 31, FontStyle::Bold));
}

TEST_F(PreCache, ANewTextShowsAtTheEndOfThe95thFrameAfterTheCall) {
  label.text = "old";
  const std::int64_t called = call_in_next_frame("new");
  // The loop includes frame called + 95 itself: the text is still the old one before that step and
  // the new one after it.
  while (frame() <= called + 95) {
    EXPECT_EQ(label.text, "old") << "before frame " << frame();
    engine.step();
  }
  EXPECT_EQ(label.text, "new");
}

TEST_F(PreCache, TheLabelsOwnTextOnlyWarmsTheGlyphs) {
  label.text = "same";
  label.font_style = FontStyle::Italic;
  const std::int64_t called = call_in_next_frame("same");
  while (frame() <= called + 95) engine.step();
  EXPECT_EQ(label.text, "same");
  // The glyphs land in the italic atlas, so the style comes from the label, as the size does.
  EXPECT_EQ(font->atlas(31, FontStyle::Italic).glyph_count(), 95u);
}

TEST_F(PreCache, TwoCallsBothEndAndTheLaterTextStaysLast) {
  label.text = "start";
  later.action = [this] {
    cache.cache_font_now("first");
  };
  engine.step();
  later.action = [this] { cache.cache_font_now("second"); };
  engine.step();
  std::vector<std::string> seen;
  // The calls were made one frame apart, so their texts arrive one frame apart. Only changes are
  // recorded, and "first" must therefore be visible after at least one step.
  for (int i = 0; i < 100; ++i) {
    engine.step();
    if (seen.empty() || seen.back() != label.text) seen.push_back(label.text);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"start", "first", "second"}));
}

TEST_F(PreCache, CacheWaitsForATextAndRestoresTheTextItSaw) {
  label.text = "";
  engine.start_routine({cache.id(), item.id(), "cache"}, cache.cache());
  engine.run(20);
  // Twenty frames with an empty text draw nothing; the routine is still polling.
  EXPECT_EQ(font->atlas(31, FontStyle::Normal).glyph_count(), 0u);
  label.text = "Hi";
  engine.step();  // the poll sees "Hi" and the pre-cache starts
  EXPECT_EQ(font->atlas(31, FontStyle::Normal).glyph_count(), 1u);
  label.text = "changed meanwhile";
  engine.run(100);
  // The text seen by the poll is written back at the end, over the one set in between; 100 frames
  // are enough for the 95 glyphs.
  EXPECT_EQ(label.text, "Hi");
}

TEST_F(PreCache, ALabelWithoutAFontStopsWithAnErrorAndNoCallback) {
  label.font = nullptr;
  label.text = "kept";
  LogCapture log;
  later.action = [this] { cache.cache_font_now("never"); };
  engine.run(100);
  EXPECT_EQ(label.text, "kept");
  EXPECT_TRUE(log.contains(LogLevel::Error, "has no font"));
}

TEST_F(PreCache, AnObjectWithoutALabelIsAnErrorWhenCalled) {
  GameObject& bare = engine.create_object("Bare");
  auto& lonely = bare.add_component<fontCache>();
  EXPECT_THROW(lonely.cache_font_now("x"), std::runtime_error);
  LogCapture log;
  engine.start_routine({lonely.id(), bare.id(), "cache"}, lonely.cache());
  // No step has run since start_routine, so the error is logged while the routine is being
  // started. The direct call above throws instead.
  EXPECT_TRUE(log.contains(LogLevel::Error, "no text label"));
}

TEST_F(PreCache, DeactivatingTheObjectStopsThePreCacheWithoutItsCallback) {
  label.text = "old";
  call_in_next_frame("new");
  engine.run(10);
  item.set_active(false);
  // These frames outlast the 95 the routine needs, so one that kept running on the inactive object
  // would have changed the text.
  engine.run(100);
  item.set_active(true);
  engine.run(2);
  EXPECT_EQ(label.text, "old");
}

}  // namespace
}  // namespace gr
