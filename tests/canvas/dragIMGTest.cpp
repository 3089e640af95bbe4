/*
 * Drives a draggable canvas item through scripted presses, moves and releases, and in one test
 * through its drag handlers called directly. Results are read from the events that listening
 * graphs append to `heard`, from the log, from the engine's time scale and from the item's
 * position. A test wires the handles if it needs them, runs a frame, sends input, then counts
 * frames to see when the freeze ends. The tilted fixture repeats the drag through a perspective
 * camera, where screen distance and canvas distance differ.
 */
#include "canvas/dragIMG.h"

#include "CanvasFixture.h"
#include "platform/engine/Engine.h"
#include "platform/render/Camera.h"
#include "platform/ui/UiGeometry.h"

namespace gr {
namespace {

using Heard = std::vector<std::string>;

// An item at (50, 50)-(110, 90) with listening graphs on its two handles and the action panel.
struct Item : testing::CanvasFixture {
  GameObject* item = nullptr;
  GameObject *scale = nullptr, *rotate = nullptr, *panel = nullptr;
  dragIMG* drag = nullptr;

  Item() {
    item = &s.box("Item", 50, 50, 60, 40, {1, 1, 1, 1}).game_object();
    drag = &item->add_component<dragIMG>();
    scale = &s.element("Scale", 0, 0, 1, 1);
    rotate = &s.element("Rotate", 0, 0, 1, 1);
    panel = &s.element("Panel", 0, 0, 1, 1);
    // The item itself gets no listening graph here, so its own "y" shows up in `heard` only in
    // tests that add one.
    for (GameObject* o : {scale, rotate, panel}) listening_graph(*o);
  }
  // Kept apart from the constructor so that a test can also run the item with its handle and panel
  // fields unset.
  void wire() {
    drag->scale_handle = scale;
    drag->rotate_handle = rotate;
    drag->action_panel = panel;
  }
  Vec3 where() { return item->transform().position(); }
};

TEST_F(Item, ATapFreezesTimeForThreeSecondsOfRealTimeAndTellsTheHandlesAndTheItem) {
  wire();
  listening_graph(*item);
  frame();
  tap({60, 60});
  EXPECT_EQ(heard, (Heard{"Scale:y", "Rotate:y", "Item:y"}));
  EXPECT_TRUE(log.contains(LogLevel::Info, "clicked"));
  EXPECT_EQ(time_scale(), 0);
  heard.clear();
  // Time scale 0 stops engine time, not the real-time hold: 3 s at 1/30 s are 90 frames.
  frames(88);
  // 88 frames are about 2.93 s, just short of the hold; the two frames that follow complete 90 and
  // cross its end.
  EXPECT_EQ(time_scale(), 0);
  EXPECT_TRUE(heard.empty());
  frames(2);
  EXPECT_EQ(time_scale(), 1);
  // The second step goes to the panel first and then to the handles. The item is listening too, so
  // its absence here shows that it gets no "n".
  EXPECT_EQ(heard, (Heard{"Panel:n", "Scale:n", "Rotate:n"}));
}

TEST_F(Item, ATapOnAnItemWithoutHandlesOnlyFreezesAndTellsTheItem) {
  listening_graph(*item);
  frame();
  tap({60, 60});
  EXPECT_EQ(heard, (Heard{"Item:y"}));
  EXPECT_EQ(time_scale(), 0);
  frames(95);
  EXPECT_EQ(time_scale(), 1);
  // With no panel or handles set, the end of the hold restores the time scale and sends nothing.
  EXPECT_EQ(heard, (Heard{"Item:y"}));
}

TEST_F(Item, TwoTapsTwoSecondsApartHoldTheFreezeUntilThreeSecondsAfterTheSecond) {
  wire();
  frame();
  tap({60, 60});
  frames(59);  // two seconds after the first tap
  tap({60, 60});
  heard.clear();
  frames(88);
  // 59 + 88 = 147 frames, about 4.9 s, have passed since the first tap, but only about 2.9 s since
  // the second, which restarted the hold.
  EXPECT_EQ(time_scale(), 0) << "the first tap's hold would have ended by now";
  EXPECT_TRUE(heard.empty());
  frames(2);
  EXPECT_EQ(time_scale(), 1);
  EXPECT_EQ(heard, (Heard{"Panel:n", "Scale:n", "Rotate:n"})) << "\"n\" comes once";
}

TEST_F(Item, ADragKeepsTheOffsetBetweenFingerAndItemAndFreezesWhileItLasts) {
  wire();
  frame();
  const Vec3 start = where();
  input->press({100, 85});  // near the item's top-right corner, far from its pivot
  input->move({106, 85});   // past the 5-pixel threshold: the drag begins, the grab is taken here
  frame();
  EXPECT_EQ(heard, (Heard{"Scale:y", "Rotate:y"}));
  EXPECT_EQ(time_scale(), 0);
  input->move({130, 60});
  frame();
  // The step counts from the point where the drag began, not from the press: 130 - 106 = 24 and 60
  // - 85 = -25. Counted from the press at x = 100 it would be 30.
  EXPECT_EQ(where(), (start + Vec3{24, -25, 0})) << "no jump: the item moved as far as the finger";
  heard.clear();
  input->release({130, 60});
  frame();
  EXPECT_EQ(heard, (Heard{"Panel:n", "Scale:n", "Rotate:n"}));
  // The release ends the freeze at once; a drag has no three-second hold.
  EXPECT_EQ(time_scale(), 1);
  EXPECT_FALSE(drag->dragging()) << "the release's click only cleared the flag";
  EXPECT_FALSE(log.contains("clicked"));
}

TEST_F(Item, ADragReleasedOffTheItemLeavesTheFlagSoTheNextTapOnlyClearsIt) {
  listening_graph(*item);
  frame();
  input->press({60, 60});
  input->move({70, 60});
  input->move({190, 190});
  frame();
  // The item follows the finger, so move it away from under the release point by hand.
  item->transform().rect().anchored_position = {50, 50};
  // The release lands outside the item, so the item gets no click, and it is the click that clears
  // the dragging flag.
  input->release({190, 190});
  frame();
  ASSERT_TRUE(drag->dragging());
  heard.clear();
  tap({60, 60});
  EXPECT_TRUE(heard.empty());
  // The end of the drag had already restored time, and the tap that clears the flag does not
  // freeze it again.
  EXPECT_EQ(time_scale(), 1);
  EXPECT_FALSE(drag->dragging());
  tap({60, 60});
  EXPECT_EQ(heard, (Heard{"Item:y"}));
  EXPECT_EQ(time_scale(), 0);
}

TEST_F(Item, AHandleWithoutAGraphStopsTheSendsAtItWithAnError) {
  wire();
  GameObject& bare = s.element("Bare", 0, 0, 1, 1);
  drag->rotate_handle = &bare;
  frame();
  tap({60, 60});
  // The scale handle comes before the rotate handle, so its event is out before the missing graph
  // is met.
  EXPECT_EQ(heard, (Heard{"Scale:y"}));
  EXPECT_TRUE(log.contains(LogLevel::Error, "rotateOBJ 'Canvas/Bare' has no state graph"));
  // The freeze holds even though the sends were cut short.
  EXPECT_EQ(time_scale(), 0);
}

TEST_F(Item, AnItemDeactivatedDuringTheHoldNeverSendsItsSecondStep) {
  wire();
  frame();
  tap({60, 60});
  item->set_active(false);
  heard.clear();
  frames(100);
  EXPECT_TRUE(heard.empty());
  // Restoring the time scale belongs to the same second step, so 100 frames, well past the hold,
  // leave it at 0.
  EXPECT_EQ(time_scale(), 0);
}

// A canvas in the world, turned away from a perspective camera on the screen.
struct TiltedCanvas : testing::CanvasFixture {
  Camera* camera = nullptr;
  GameObject* item = nullptr;
  TiltedCanvas() {
    GameObject& eye = engine().create_object("Eye");
    camera = &eye.add_component<Camera>();
    camera->orthographic = false;
    camera->field_of_view = 60;
    eye.transform().set_local_position({0, 0, -200});
    GameObject& board = engine().create_object("Board");
    auto& canvas = board.add_component<Canvas>();
    canvas.set_render_mode(RenderMode::WorldSpace);
    canvas.world_camera = camera;
    board.transform().rect().size_delta = {300, 300};
    board.transform().set_local_euler({0, 35, 0});
    item = &s.box("Card", 130, 130, 40, 40, {1, 1, 1, 1}, &board).game_object();
    item->add_component<dragIMG>();
    frame();
  }
  // Gives the point of the item's own rectangle that lies under a screen point. The result is
  // dereferenced unchecked, so the ray through `screen` has to meet the item's plane.
  Vec2 under(Vec2 screen) { return *screen_point_to_local_in_rect(item->transform(), screen, camera); }
};

TEST_F(TiltedCanvas, TheFingerKeepsItsPointOnTheItemSeenThroughTheCamera) {
  input->press({102, 101});
  input->move({110, 101});  // the drag begins here
  frame();
  // Taken after the drag has begun, in the item's local space. If the item follows the finger
  // exactly, the same local point is under the finger at the end.
  const Vec2 grabbed = under({110, 101});
  const Vec3 before = item->transform().position();
  input->move({150, 130});
  input->move({170, 90});
  frame();
  const Vec2 now = under({170, 90});
  EXPECT_GT(std::abs(item->transform().position().x - before.x), 30) << "it moved";
  EXPECT_NEAR(now.x, grabbed.x, 1e-2);
  EXPECT_NEAR(now.y, grabbed.y, 1e-2);
  // In the board's own space its plane is z = 0, whatever the board's rotation in the world.
  const Vec3 in_board = engine().find_object("Board")->transform().world_to_local().transform_point(item->transform().position());
  EXPECT_NEAR(in_board.z, 0, 1e-3) << "the item stays in the canvas's plane";
  input->release({170, 90});
  frame();
}

TEST_F(Item, AProjectionThatMissesKeepsTheItemAndTheGrabOffsetOfThePreviousDrag) {
  // A camera looking away from the canvas: no ray through it meets the item's plane.
  GameObject& away = engine().create_object("Away");
  Camera& backwards = away.add_component<Camera>();
  away.transform().set_local_position({0, 0, 10});
  frame();
  PointerEventData e;
  e.position = {60, 60};  // 10, 10 into the item
  // Begins and ends without a drag step, so the item stays put and just the grab offset from (60,
  // 60) is left behind.
  drag->on_begin_drag(e);
  drag->on_end_drag(e);
  const Vec3 start = where();
  e.press_event_camera = &backwards;
  e.position = {100, 80};
  drag->on_begin_drag(e);
  drag->on_drag(e);
  EXPECT_EQ(where(), start) << "the step missed the plane too";
  e.press_event_camera = nullptr;
  e.position = {90, 70};
  drag->on_drag(e);
  // 90 - 60 = 30 and 70 - 60 = 10, counted from the first grab. Had the begin at (100, 80)
  // replaced the offset, the item would have moved by (-10, -10).
  EXPECT_EQ(where(), (start + Vec3{30, 10, 0})) << "the offset of the first drag";
  drag->on_end_drag(e);
}

}  // namespace
}  // namespace gr
