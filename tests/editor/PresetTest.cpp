// The animation presets: what an item shows at the start, midway and at the end of its preset,
// in the clip and on the canvas while the composition's state plays.
#include <gtest/gtest.h>

#include "editor/AnimationPresets.h"
#include "editor/EditorFixture.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Text.h"
#include "recording/CaptureTarget.h"

namespace gr {
namespace {

// Gives the first track with this path, or null if there is none. The pointer leads into the
// clip's own vector, so it must not outlive the clip or a change to its tracks.
const AnimationTrack* track_of(const AnimationClip& clip, const std::string& path) {
  for (const AnimationTrack& t : clip.tracks)
    if (t.path == path) return &t;
  return nullptr;
}

// Position, scale and alpha differ from plain values on purpose: an end pose that ignored the
// composed item would miss the alpha of 0.5, the place (100, 50) or the scale of 2.
ComposedItem text_item(std::string text, std::string preset) {
  ComposedItem item;
  item.text = std::move(text);
  item.preset = std::move(preset);
  item.position = {100, 50};
  item.scale = {2, 2};
  item.color = {1, 1, 1, 0.5f};
  return item;
}

TEST(AnimationPresets, EachPresetStartsHiddenOrAwayAndEndsOnTheItemAsComposed) {
  const StopEvent stop{"/Cam", "myView"};
  for (const char* preset : {"fade", "slide", "pop", "typewriter", "words"}) {
    SCOPED_TRACE(preset);
    Composition c;
    c.items.push_back(text_item("one two three", preset));
    const auto clip = build_composition_clip(c, {"Item"}, stop);
    const AnimationTrack* t = track_of(*clip, "Item");
    ASSERT_NE(t, nullptr);
    // The type of the sampled value depends on the preset: a float for fade, a Vec2 for slide, a
    // Vec3 for pop and a string for the two text presets, hence the branches below.
    const Value start = t->sample(0), end = t->sample(clip->length);
    const std::string p = preset;
    if (p == "fade") {
      EXPECT_EQ(start.as_float(), 0);
      EXPECT_EQ(end.as_float(), 0.5f);
    } else if (p == "slide") {
      // The slide begins 400 units to the left of the composed x, 100 - 400 = -300, and leaves y
      // alone.
      EXPECT_EQ(start.as_vec2(), (Vec2{-300, 50}));
      EXPECT_EQ(end.as_vec2(), (Vec2{100, 50}));
    } else if (p == "pop") {
      EXPECT_EQ(start.as_vec3(), (Vec3{0, 0, 1}));
      EXPECT_EQ(end.as_vec3(), (Vec3{2, 2, 1}));
    } else {
      EXPECT_EQ(start.as_string(), "") << "nothing shown before its first step";
      EXPECT_EQ(end.as_string(), "one two three");
    }
  }
}

TEST(AnimationPresets, TypewriterShowsAGrowingPrefixCharacterByCharacterInAnyScript) {
  Composition c;
  // These characters take several bytes each, so steps counted in bytes would differ from steps
  // counted in characters.
  c.items.push_back(text_item("नमस्ते 😀", "typewriter"));
  const auto clip = build_composition_clip(c, {"Item"}, {"/Cam", "myView"});
  const AnimationTrack* t = track_of(*clip, "Item");
  ASSERT_NE(t, nullptr);
  std::string previous;
  std::size_t grew = 0;
  // The sampling step is half the typewriter's 0.07 s a character, so no two characters should
  // appear between samples. With a coarser step two could arrive together, count as one growth and
  // leave the total short.
  for (double time = 0; time <= clip->length; time += 0.035) {
    const std::string shown = t->sample(time).as_string();
    // Finding the shown text at position 0 means it is a prefix; the empty string before the first
    // step passes too. The comparison is by bytes and would accept half a character, which is why
    // the number of growths is checked after the loop.
    EXPECT_EQ(std::string("नमस्ते 😀").rfind(shown, 0), 0u) << "a prefix at " << time << ": " << shown;
    EXPECT_GE(shown.size(), previous.size());
    if (shown != previous) ++grew;
    previous = shown;
  }
  EXPECT_EQ(grew, count_characters("नमस्ते 😀"));
  EXPECT_EQ(previous, "नमस्ते 😀");
}

TEST(AnimationPresets, WordsAppearWholeWithTheirSpacing) {
  struct Case {
    std::string text;
    std::size_t count;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"one two", 1, "one"},         {"one  two\nthree", 2, "one  two"}, {"  lead", 1, "  lead"},
      {"one two", 5, "one two"},     {"", 1, ""},                          {"a\nb", 2, "a\nb"},
  };
  // Spacing before and between the words stays as typed, while what follows the last counted word
  // is dropped: two words of "one  two\nthree" give "one  two". A count beyond the text gives the
  // whole text.
  for (const Case& c : cases) EXPECT_EQ(first_words(c.text, c.count), c.shown) << "'" << c.text << "' " << c.count;
  EXPECT_EQ(count_words(" a  b\nc "), 3u);
  // Two characters here are six bytes, two for the first and four for the emoji.
  EXPECT_EQ(first_characters("é😀x", 2), "é😀");
}

TEST(AnimationPresets, ItemsStartOneAfterAnotherAndTheClipEndsWithTheStop) {
  Composition c;
  c.items.push_back(text_item("a", "fade"));
  c.items.push_back(text_item("b", ""));
  c.items.push_back(text_item("c", "fade"));
  const auto clip = build_composition_clip(c, {"A", "B", "C"}, {"/Cam", "myView"});
  EXPECT_EQ(track_of(*clip, "B"), nullptr) << "no preset, no track";
  // The item without a preset takes no turn: counting it would start the third item at 0.6 s.
  EXPECT_EQ(track_of(*clip, "C")->keys.front().time, 0.3) << "the second animated item starts 0.3 s later";
  ASSERT_EQ(clip->events.size(), 1u);
  // The stop belongs at the very end of the clip; any earlier and the capture would miss the last
  // part of the animation.
  EXPECT_EQ(clip->events[0].time, clip->length);
  EXPECT_EQ(clip->events[0].path, "/Cam");
  EXPECT_EQ(clip->events[0].set_field, "stopNow");
  // The length is counted from the start of the last animated item, 0.3 s, and comes to 2.6 s,
  // above the minimum of 2 s that the empty composition gets.
  EXPECT_NEAR(clip->length, 0.3 + 0.8 + 1.5, 1e-9);
  Composition still;
  EXPECT_EQ(build_composition_clip(still, {}, {"/Cam", "myView"})->length, 2) << "at least 2 s";
}

// A template's glow is several copies of its line filling one slot: they come in with the line,
// not one after another; the next slot waits its turn.
TEST(AnimationPresets, NeighboursFillingOneSlotStartTogether) {
  Composition c;
  // Turns go by runs of equal slots: the first three items share turn 0, the tagline takes turn 1
  // at 0.3 s and the last line turn 2 at 0.6 s.
  for (const char* slot : {"line", "line", "line", "tagline", "line"}) {
    c.items.push_back(text_item("x", "fade"));
    c.items.back().slot = slot;
  }
  const auto clip = build_composition_clip(c, {"G1", "G2", "L", "T", "Again"}, {"/Cam", "myView"});
  EXPECT_EQ(track_of(*clip, "G1")->keys.front().time, 0);
  EXPECT_EQ(track_of(*clip, "G2")->keys.front().time, 0);
  EXPECT_EQ(track_of(*clip, "L")->keys.front().time, 0);
  EXPECT_EQ(track_of(*clip, "T")->keys.front().time, 0.3);
  EXPECT_EQ(track_of(*clip, "Again")->keys.front().time, 0.6) << "a slot met again after another is a new turn";
}

using testing::EditorFixture;

TEST_F(EditorFixture, ThePlayedStateShowsTheTypewriterMidwayAndStopsTheCaptureAtItsEnd) {
  editor->add_text();
  const int id = editor->selected_id();
  editor->type_text("Glyphreel");
  editor->set_preset("typewriter");
  frames(1);
  Animator* animator = engine->find_object("Composition")->get_component<Animator>();
  // Read after the edits and before playing, so that a difference at the end can only come from
  // the playback.
  const std::size_t depth = editor->undo_depth();
  animator->play("Play");
  frames(15);  // half a second: 8 characters at 0.07 s
  const std::string midway = editor->object_of(id)->get_component<Text>()->text;
  // The bounds leave room for a frame more or less: some of the nine characters must show, but not
  // all.
  EXPECT_GT(midway.size(), 0u);
  EXPECT_LT(midway.size(), std::string("Glyphreel").size());
  EXPECT_EQ(std::string("Glyphreel").rfind(midway, 0), 0u) << midway;
  // Another 90 frames are 3 s, 3.5 s in all, which takes the animator past the end of the clip and
  // its stop event.
  frames(90);
  EXPECT_EQ(editor->object_of(id)->get_component<Text>()->text, "Glyphreel");
  EXPECT_EQ(editor->undo_depth(), depth) << "what the clip did is no undo step";
  EXPECT_TRUE(engine->find_object("Recording Camera")->get_component<CaptureTarget>()->stop_requested());
  EXPECT_FALSE(animator->is_playing()) << "played through: the last pose no longer holds the items";
  // An animator still holding its last pose would write "Glyphreel" back over the edit; the two
  // frames give it the chance to do so.
  editor->type_text("!");
  frames(2);
  EXPECT_EQ(editor->object_of(id)->get_component<Text>()->text, "Glyphreel!");
}

}  // namespace
}  // namespace gr
