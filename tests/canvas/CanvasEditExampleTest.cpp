// The shipped example: scenes/canvas-edit.json played with docs/examples/canvas-edit-input.json,
// as `glyphreel run scenes/canvas-edit.json --input docs/examples/canvas-edit-input.json` does it.
#include <gtest/gtest.h>

#include <cmath>

#include "app/Session.h"
#include "canvas/creatText.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/Camera.h"
#include "platform/ui/Text.h"
#include "support/SceneLoading.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

// Plays the script in two stretches, 45 and then 105 frames, because the held time scale in
// between can only be seen by stopping there.
TEST(CanvasEditExample, TheScriptDragsScalesSpawnsTypesRotatesAndDragsAgain) {
  testing::TempFolder storage;
  app::SessionOptions options;
  options.storage = storage.path();
  options.input = std::filesystem::path(GLYPHREEL_SOURCE_DIR) / "docs/examples/canvas-edit-input.json";
  auto started = app::Session::start(options);
  // Has to come before started.value() is dereferenced, since a failed start has no session to
  // give.
  ASSERT_TRUE(started.ok()) << started.error();
  app::Session& session = *started.value();
  // Created before the scene loads, so the check for zero errors at the end covers loading as well
  // as all 150 frames.
  LogCapture log;
  testing::loaded_scene(session.load_scene((std::filesystem::path(GLYPHREEL_SOURCE_DIR) / "scenes/canvas-edit.json").string()));
  Engine& engine = session.engine();
  // Nothing needs the picture here; the pointer is cast through the camera all the same.
  engine.find_object("Main Camera")->get_component<Camera>()->set_enabled(false);
  engine.run(45);
  GameObject* flower = engine.find_object("Composition/Flower");
  ASSERT_NE(flower, nullptr);
  // Dragged by (120, 60) from where the drag began, then scaled by (30 + 40) / 200.
  EXPECT_NEAR(flower->transform().rect().anchored_position.x, -180, 1e-3);
  // The drag of (120, 60) ends at (-180, 60), so the flower began at (-300, 0).
  EXPECT_NEAR(flower->transform().rect().anchored_position.y, 60, 1e-3);
  // The two scaling moves add up to 70, and 70 / 200 = 0.35 on top of a scale of 1 gives 1.35.
  EXPECT_NEAR(flower->transform().local_scale().x, 1.35f, 1e-5);
  EXPECT_NEAR(flower->transform().local_scale().y, 1.35f, 1e-5);
  EXPECT_EQ(engine.time_scale(), 0) << "the tap on the new text item holds the scene still";
  engine.run(105);
  GameObject* item = engine.find_object("Composition/TextItem");
  ASSERT_NE(item, nullptr);
  EXPECT_NE(item->get_component<creatText>(), nullptr);
  // The last child is drawn last and so lies on top of its siblings.
  EXPECT_EQ(item, engine.find_object("Composition")->children().back()) << "brought in front of the rest";
  EXPECT_EQ(item->get_component_in_children<Text>()->text, "नमस्ते दुनिया");
  // 120 pixels give 12 degrees, a tenth of a degree for each pixel.
  EXPECT_NEAR(item->transform().world_euler().z, 12, 1e-3) << "(20 + 100) pixels up on the rotate handle";
  const Vec3 at = item->transform().position();
  // The last drag takes the item from (250, 150) by (-120, -50) to (130, 100).
  EXPECT_NEAR(at.x, 250 - 120, 1e-3);
  EXPECT_NEAR(at.y, 150 - 50, 1e-3);
  EXPECT_EQ(engine.time_scale(), 1);
  EXPECT_EQ(log.count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace gr
