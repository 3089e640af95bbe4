/*
 * Two handles next to an item are dragged, one scaling the item and the other turning it. Each
 * gesture is a press, a list of moves and a release through the event system, and the tests then
 * read the item's scale and z angle. The handles also use the item's dragIMG to freeze time and to
 * send "y" and "n" to both handle graphs, so pressing either handle is heard by both. Movement
 * adds up across moves and across gestures, which is why several tests build on the result of the
 * gesture before.
 */
#include "canvas/scalerotateOBJ.h"

#include <cmath>

#include "CanvasFixture.h"
#include "platform/engine/Engine.h"

namespace gr {
namespace {

using Heard = std::vector<std::string>;

// An item with a scale handle and a rotate handle beside it; the handles' graphs listen.
struct Handles : testing::CanvasFixture {
  GameObject* item = nullptr;
  dragIMG* drag = nullptr;
  scalerotateOBJ* scaler = nullptr;
  scalerotateOBJ* rotator = nullptr;

  Handles() {
    item = &s.box("Item", 60, 60, 80, 80, {1, 1, 1, 1}).game_object();
    drag = &item->add_component<dragIMG>();
    // The handles cover x 0-20 and 30-50 at y 0-20, so presses at (10, 10) and (40, 10) hit them
    // and never the item, which starts at 60. handle() copies item and drag, so both must exist by
    // now.
    scaler = &handle("Scale", 0, true);
    rotator = &handle("Rotate", 30, false);
    drag->scale_handle = &scaler->game_object();
    drag->rotate_handle = &rotator->game_object();
    // With the usual threshold, small first moves would not count as a drag; zero makes the
    // movement count from the press on.
    events->set_drag_threshold(0);
    frame();
  }
  scalerotateOBJ& handle(const std::string& name, float x, bool scales) {
    GameObject& o = s.box(name, x, 0, 20, 20, {1, 0, 0, 1}).game_object();
    listening_graph(o);
    auto& h = o.add_component<scalerotateOBJ>();
    h.scales = scales;
    h.target = item;
    h.item = drag;
    return h;
  }
  // Presses the handle at `from`, moves through `path` (one event each) and releases.
  void gesture(Vec2 from, std::initializer_list<Vec2> path) {
    input->press(from);
    Vec2 last = from;
    for (Vec2 p : path) input->move(last = p);
    input->release(last);
    frame();
  }
  Vec3 scale() { return item->transform().local_scale(); }
  float angle() { return item->transform().world_euler().z; }
};

TEST_F(Handles, ScaleGrowsByTheSummedMovementOver200HoweverTheMovementIsSplit) {
  item->transform().set_local_scale({1, 2, 3});
  gesture({10, 10}, {{110, 110}});
  EXPECT_EQ(scale(), (Vec3{2, 3, 3})) << "100 right and 100 up add 1 to x and y; z stays";
  // The steps add 25, 25, 25 + 50 and 50 + 25, together 200, so the scale grows by the same 1 as
  // in the single move.
  gesture({10, 10}, {{35, 10}, {35, 35}, {60, 85}, {110, 110}});
  EXPECT_EQ(scale(), (Vec3{3, 4, 3}));
  std::vector<std::string> numbers;
  // Keeps only the lines made of digits, signs and points, which drops other Info messages.
  for (const std::string& line : log.texts(LogLevel::Info))
    if (line.find_first_not_of("-0123456789.") == std::string::npos) numbers.push_back(line);
  EXPECT_EQ(numbers, (std::vector<std::string>{"200", "25", "25", "75", "75"})) << "each step logs dx + dy";
}

TEST_F(Handles, ScaleShrinksLeftOrDownThroughZeroToAMirroredItem) {
  gesture({10, 10}, {{-90, 10}});  // 100 left: -0.5
  EXPECT_EQ(scale(), (Vec3{0.5f, 0.5f, 1}));
  gesture({10, 10}, {{10, -90}});  // 100 down: -0.5, invisible
  EXPECT_EQ(scale(), (Vec3{0, 0, 1}));
  gesture({10, 10}, {{-40, 10}});
  EXPECT_EQ(scale(), (Vec3{-0.25f, -0.25f, 1})) << "no bound at zero";
}

TEST_F(Handles, RotateTurnsOneDegreeCounterClockwisePerTenPixelsUpAndIgnoresSideways) {
  gesture({40, 10}, {{140, 10}});
  EXPECT_EQ(angle(), 0) << "horizontal movement does not turn";
  gesture({40, 10}, {{40, 60}, {45, 110}});
  // Two steps of 50 up make 100 pixels, so 10 degrees; the 5 pixels sideways in the second add
  // nothing.
  EXPECT_FLOAT_EQ(angle(), 10);
  gesture({40, 10}, {{40, -90}});
  EXPECT_NEAR(angle(), 0, 1e-4) << "downwards turns clockwise";
  gesture({40, 10}, {{40, -40}});
  // 50 down is -5 degrees, which reads back as 355.
  EXPECT_NEAR(angle(), 355, 1e-3);
}

TEST_F(Handles, TwoRotateGesturesAddUpWithoutAJumpAtTheSecondPress) {
  gesture({40, 10}, {{40, 110}});
  input->press({40, 10});
  frame();
  EXPECT_FLOAT_EQ(angle(), 10) << "pressing again does not move the item";
  input->move({40, 60});
  frame();
  EXPECT_FLOAT_EQ(angle(), 15);
  input->move({40, 110});
  input->release({40, 110});
  frame();
  EXPECT_FLOAT_EQ(angle(), 20);
}

TEST_F(Handles, RotateReplacesTiltAboutTheOtherAxes) {
  item->transform().set_local_euler({20, 30, 40});
  gesture({40, 10}, {{40, 60}});
  const Vec3 e = item->transform().world_euler();
  EXPECT_NEAR(e.x, 0, 1e-3);
  EXPECT_NEAR(e.y, 0, 1e-3);
  // 50 up adds 5 to the z angle of 40, and the x and y angles are written as zero.
  EXPECT_NEAR(e.z, 45, 1e-3);
}

TEST_F(Handles, PressAndReleaseWithoutMovingFreezeAndThawAndLeaveTheTargetAlone) {
  input->press({10, 10});
  frame();
  EXPECT_EQ(time_scale(), 0);
  EXPECT_EQ(heard, (Heard{"Scale:y", "Rotate:y"}));
  heard.clear();
  input->release({10, 10});
  frame();
  EXPECT_EQ(time_scale(), 1);
  // No action panel is set on the item, so only the two handles hear "n".
  EXPECT_EQ(heard, (Heard{"Scale:n", "Rotate:n"}));
  EXPECT_EQ(scale(), (Vec3{1, 1, 1}));
  EXPECT_EQ(angle(), 0);
}

TEST_F(Handles, AMissingItemStopsThePressBeforeAnythingAndAMissingTargetStopsEachStep) {
  scaler->item = nullptr;
  input->press({10, 10});
  frame();
  EXPECT_EQ(time_scale(), 1);
  EXPECT_TRUE(heard.empty());
  EXPECT_TRUE(log.contains(LogLevel::Error, "dragIMG reference is not set"));
  input->release({10, 10});
  frame();
  // Cleared so that the next check can only find an error raised by the rotate handle.
  log.clear();
  rotator->target = nullptr;
  gesture({40, 10}, {{40, 110}});
  EXPECT_TRUE(log.contains(LogLevel::Error, "targetScaler is not set"));
  EXPECT_EQ(angle(), 0);
}

}  // namespace
}  // namespace gr
