/*
 * Plays keyframed clips through an Animator in a running Engine and checks the values written to a
 * transform and a component, the events fired, and the errors and warnings given at load. load()
 * installs the animation system, reads a scene in which Root animates its child Title, and keeps
 * pointers to the parts. Tests then call play() and advance with engine.run(); a frame lasts 1/30
 * s, so each expected value follows from the number of frames. The tests of faulty clips skip
 * load() and pass their own scene text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/scene/SceneLoader.h"
#include "support/SceneLoading.h"

namespace gr {
namespace {

// A target for tracks and events. ping() adds its argument, so with the scene's argument of 1
// `pings` equals the number of times the event fired.
struct Label : Component {
  std::string text;
  Color color;
  bool stopNow = false;
  int pings = 0;
  void ping(int n) { pings += n; }
};

struct AnimatorTest : ::testing::Test {
  // Runs once, before the first test of the suite. Scene text refers to Label and its members by
  // these registered names, so they must be known before any scene is loaded.
  static void SetUpTestSuite() {
    register_anim_types();
    ComponentRegistry::instance()
        .add<Label>("Label")
        .field("text", &Label::text)
        .field("color", &Label::color)
        .field("stopNow", &Label::stopNow)
        .op("ping", &Label::ping);
  }
  Engine engine;
  // The three pointers stay null until load() has run; the objects belong to the engine.
  Animator* animator = nullptr;
  Label* label = nullptr;
  GameObject* title = nullptr;

  void load() {
    install_animation_system(engine);
    // The clip lasts 2 s, up to its last key and event. Position moves 30 units in the first
    // second, which is one unit per frame, and then has no further keys. The colour track drives
    // only the alpha channel.
    testing::load_scene_text(engine, R"({
      "clips": {"intro": {
        "tracks": [
          {"path": "Title", "property": "position", "keys": [{"t": 0, "v": [0, 0, 0]}, {"t": 1, "v": [30, 0, 0]}]},
          {"path": "Title", "component": "Label", "field": "color", "channel": "a",
           "keys": [{"t": 0, "v": 0}, {"t": 2, "v": 1, "ease": "easeInOut"}]},
          {"path": "Title", "component": "Label", "field": "text", "keys": [{"t": 0, "v": "a"}, {"t": 1, "v": "b"}]}
        ],
        "events": [{"t": 0, "path": "Title", "component": "Label", "call": "ping", "args": [1]},
                   {"t": 2, "path": "Title", "component": "Label", "set": "stopNow", "value": true}]
      }},
      "objects": [{"name": "Root", "components": [{"type": "Animator", "states": [{"name": "Intro", "clip": "intro"}]}],
                   "children": [{"name": "Title", "components": [{"type": "Label"}]}]}]
    })", "anim.json");
    animator = engine.find_first_of_type<Animator>();
    label = engine.find_first_of_type<Label>();
    title = engine.find_object("Title");
  }
};

TEST_F(AnimatorTest, KeysInterpolateWithEasingAndEventsFireOnceAtTheirTime) {
  load();
  animator->play("Intro");
  engine.run(16);  // frames 0..15: the state started at frame 0, so it is at 15/30 s
  // Half of the way from 0 to 30, as 15/30 s is half of the one-second segment.
  EXPECT_NEAR(title->transform().local_position().x, 15, 1e-3);
  // Text has no in-between values, so "a" holds until the key at 1 s is reached.
  EXPECT_EQ(label->text, "a");
  EXPECT_EQ(label->pings, 1);
  // The alpha segment is 2 s long, so 0.5 s is a quarter of it. The easing named on the later key
  // shapes the stretch leading up to that key.
  EXPECT_NEAR(label->color.a, apply_easing(Easing::EaseInOut, 0.25f), 1e-4);
  // 16 + 45 = 61 frames, numbered 0 to 60.
  engine.run(45);  // now at 60/30 s
  EXPECT_EQ(label->text, "b");
  EXPECT_NEAR(title->transform().local_position().x, 30, 1e-3);
  EXPECT_TRUE(label->stopNow);
  // Another second past the end: the event at time 0 must not fire again.
  engine.run(30);
  EXPECT_EQ(label->pings, 1);
  EXPECT_NEAR(animator->state_time(), 2.0, 1e-9);  // a clip that does not loop holds its end
}

TEST_F(AnimatorTest, StandsStillAtTimeScaleZeroAndFollowsSpeed) {
  load();
  animator->play("Intro");
  engine.run(10);
  const double t = animator->state_time();
  engine.set_time_scale(0);
  engine.run(30);
  // Exact equality is intended: at time scale 0 nothing at all may be added.
  EXPECT_EQ(animator->state_time(), t);
  engine.set_time_scale(1);
  animator->speed = 2;
  engine.run(3);
  // Three frames at double speed add 3 * 2 / 30 = 0.2 s, which keeps the state well short of the
  // clip's 2 s end.
  EXPECT_NEAR(animator->state_time(), t + 6.0 / 30, 1e-9);
  animator->stop();
  engine.run(3);
  EXPECT_FALSE(animator->is_playing());
}

TEST_F(AnimatorTest, BadClipsAreRefusedWithThePlace) {
  install_animation_system(engine);
  struct Case {
    const char* text;
    const char* message;
  };
  // Each text is wrong in one way: an unknown property, an unknown field, keys that go back in
  // time, a call without its argument, and a state naming a clip that is not there. The expected
  // fragment gives the place or the names involved.
  const std::vector<Case> cases = {
      {R"({"clips": {"c": {"tracks": [{"property": "wobble", "keys": [{"t": 0, "v": 1}]}]}}})", "/clips/c/tracks/0/property: unknown property \"wobble\""},
      {R"({"clips": {"c": {"tracks": [{"component": "Label", "field": "colour", "keys": [{"t": 0, "v": 1}]}]}}})", "Label has no field 'colour'"},
      {R"({"clips": {"c": {"tracks": [{"property": "position", "keys": [{"t": 1, "v": [0,0,0]}, {"t": 0, "v": [0,0,0]}]}]}}})", "/keys/1/t: keys must be in time order"},
      {R"({"clips": {"c": {"events": [{"t": 1, "component": "Label", "call": "ping"}]}}})", "Label.ping takes 1 argument(s)"},
      {R"({"objects": [{"name": "A", "components": [{"type": "Animator", "states": [{"name": "S", "clip": "none"}]}]}]})", "/objects/0/components/0/states/0/clip: no clip named \"none\""},
  };
  for (const auto& c : cases) {
    const Result<int> loaded = SceneLoader::load_text(engine, c.text, "bad.json");
    EXPECT_FALSE(loaded) << "accepted: " << c.text;
    EXPECT_NE(loaded.error().find(c.message), std::string::npos) << loaded.error();
  }
}

// A speed that overflows to infinity (1e39 in a scene file, a graph writing the field) or is NaN
// must leave the clip time usable: NaN stands still, infinity reaches the end or, looping, starts
// the clip over.
TEST_F(AnimatorTest, NonFiniteSpeedsLeaveTheClipTimeUsable) {
  load();
  struct Case {
    const char* what;
    float speed;
    bool loop;
    double time;  // the state's time afterwards
  };
  const Case cases[] = {
      {"NaN", NAN, false, 0},
      {"NaN, looping", NAN, true, 0},
      {"infinity", INFINITY, false, 2},
      {"infinity, looping", INFINITY, true, 0},
  };
  for (const Case& c : cases) {
    // One clip and one animator serve all four cases, so `loop` and `speed` are both set anew
    // before play() in every pass.
    animator->states[0].clip->loop = c.loop;
    animator->speed = c.speed;
    animator->play("Intro");
    engine.run(3);
    EXPECT_EQ(animator->state_time(), c.time) << c.what;
    // A time that is not finite would carry through the interpolation into the transform, so the
    // position is checked as well as the clock.
    EXPECT_TRUE(std::isfinite(title->transform().local_position().x)) << c.what;
  }
}

TEST_F(AnimatorTest, ATrackThatFindsNothingToAnimateIsOneWarningAtLoad) {
  // Captures from before the load, because the warnings are given while the scene is read and no
  // frame is run here.
  LogCapture log;
  install_animation_system(engine);
  // Two tracks miss on the misspelt "Titel" and share one warning; the third finds Title but no
  // Animator on it and gives the second. The last two resolve, the empty path meaning Root itself.
  // The state "Again" uses the same clip and adds no warnings.
  testing::load_scene_text(engine, R"({
    "clips": {"intro": {"tracks": [
        {"path": "Titel", "property": "position", "keys": [{"t": 0, "v": [0, 0, 0]}]},
        {"path": "Titel", "component": "Label", "field": "text", "keys": [{"t": 0, "v": "a"}]},
        {"path": "Title", "component": "Animator", "field": "speed", "keys": [{"t": 0, "v": 1}]},
        {"path": "Title", "component": "Label", "field": "text", "keys": [{"t": 0, "v": "a"}]},
        {"path": "", "property": "scale", "keys": [{"t": 0, "v": [1, 1, 1]}]}]}},
    "objects": [{"name": "Root", "components": [{"type": "Animator", "states": [{"name": "Intro", "clip": "intro"},
                                                                                {"name": "Again", "clip": "intro"}]}],
                 "children": [{"name": "Title", "components": [{"type": "Label"}]}]}]
  })", "anim.json");
  const auto warnings = log.texts(LogLevel::Warning);
  // Fatal on a mismatch, since both elements are indexed below.
  ASSERT_EQ(warnings.size(), 2u) << ::testing::PrintToString(warnings);
  EXPECT_NE(warnings[0].find("state 'Intro' (clip 'intro') animates 'Titel', which names no object below 'Root'"),
            std::string::npos) << warnings[0];
  EXPECT_NE(warnings[1].find("animates 'Title', which has no Animator"), std::string::npos) << warnings[1];
}

}  // namespace
}  // namespace gr
