/*
 * Checks how a component turns screen density into the event system's drag threshold. The
 * conversion is called directly with chosen densities, and is also run by activating an object or
 * loading a scene, where the density comes from the screen. The remaining tests cover which event
 * system is used and the inputs that leave the threshold alone with a warning.
 */
#include "canvas/pixelAuto.h"

#include "CanvasFixture.h"
#include "platform/engine/Engine.h"
#include "platform/render/RenderServices.h"
#include "platform/render/Screen.h"
#include "platform/scene/SceneLoader.h"
#include "platform/render/RenderServices.h"
#include "platform/render/Screen.h"
#include "platform/scene/SceneLoader.h"
#include "support/SceneLoading.h"

namespace gr {
namespace {

using PixelDrag = testing::CanvasFixture;

TEST_F(PixelDrag, TheThresholdFollowsTheDensityRoundedHalfToEven) {
  auto& auto_drag = events->game_object().add_component<pixelAuto>();
  auto_drag.event_system = events;
  struct Case {
    float dpi;
    int threshold;
  };
  // The cases fit 0.08 pixels per dpi: 160 gives 12.8, so 13. The last two are ties: 10.5 goes
  // down to 10 and 11.5 goes up to 12, each to the even neighbour. The case after 0 gives 8, so a
  // result does not build on the threshold before it.
  for (const Case& c : {Case{160, 13}, Case{320, 26}, Case{480, 38}, Case{0, 0}, Case{100, 8}, Case{131.25f, 10},
                        Case{143.75f, 12}}) {
    auto_drag.update_pixel_drag(c.dpi);
    EXPECT_EQ(events->drag_threshold(), c.threshold) << c.dpi << " dpi";
  }
}

TEST_F(PixelDrag, RunsAtCreationWithTheScreensDensity) {
  engine().service<Screen>().set_dpi(320);
  GameObject& o = engine().create_object("Auto");
  // Inactive while the field is set, so that activation runs the component with its event system
  // already known.
  o.set_active(false);
  o.add_component<pixelAuto>().event_system = events;
  o.set_active(true);
  EXPECT_EQ(events->drag_threshold(), 26);
}

TEST_F(PixelDrag, ASceneThatNamesNoEventSystemGetsTheOneBesideItAndOneThatSetsNoneGetsNone) {
  RenderServices::install(engine(), {200, 200, 480});
  testing::load_scene_text(engine(), R"({"format": 1, "objects": [
    {"name": "Events", "components": [{"type": "EventSystem"}, {"type": "pixelAuto"}]},
    {"name": "Bare", "components": [{"type": "EventSystem", "enabled": false},
                                    {"type": "pixelAuto", "fields": {"eventSystem": null}}]}]})", "auto.json");
  EXPECT_EQ(engine().find_object("Events")->get_component<EventSystem>()->drag_threshold(), 38);
  // An explicit null is respected even with an event system on the same object; the threshold
  // stays at 10 instead of becoming 38.
  EXPECT_EQ(engine().find_object("Bare")->get_component<EventSystem>()->drag_threshold(), 10);
  EXPECT_TRUE(log.contains(LogLevel::Warning, pixelAuto::kNoEventSystem));
}

TEST_F(PixelDrag, WithoutAnEventSystemItWarnsAndSetsNothing) {
  auto& auto_drag = engine().create_object("Auto").add_component<pixelAuto>();
  auto_drag.update_pixel_drag(480);
  // 480 dpi would have given 38.
  EXPECT_EQ(events->drag_threshold(), 5);
  EXPECT_TRUE(log.contains(LogLevel::Warning, pixelAuto::kNoEventSystem));
}

TEST_F(PixelDrag, AReferenceDensityOfZeroLeavesTheThresholdWithAWarning) {
  auto& auto_drag = events->game_object().add_component<pixelAuto>();
  auto_drag.event_system = events;
  auto_drag.reference_dpi = 0;
  // Read after the component is added, so that nothing done at its creation counts as a change.
  const int before = events->drag_threshold();
  auto_drag.update_pixel_drag(160);
  EXPECT_EQ(events->drag_threshold(), before);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "no drag threshold"));
}

}  // namespace
}  // namespace gr
