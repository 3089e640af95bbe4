/*
 * Simulates taps on a canvas and checks where a ripple lands and which graph hears which event. A
 * press and a release are queued, and the next engine step delivers them. The ripple moves to the
 * press point measured from the screen's centre, then its graph is sent "y", which the fixture
 * records in heard. The button tests follow the same path without the movement.
 */
#include "canvas/onclick.h"
#include "canvas/rippleNew.h"

#include "CanvasFixture.h"
#include "canvas/dragIMG.h"
#include "platform/engine/Engine.h"

namespace gr {
namespace {

using Heard = std::vector<std::string>;

// A screen-wide tappable element, and a ripple anchored at the centre of the screen-sized canvas.
struct Ripple : testing::CanvasFixture {
  explicit Ripple(int width = 1080, int height = 1920) : CanvasFixture(width, height) {}
  rippleNew* ripple = nullptr;
  GameObject* ripple_object = nullptr;
  GameObject* tapped = nullptr;

  void build(float tapped_y = 0) {
    // 1081 wide, so the element also covers the odd-width screen used further down.
    tapped = &s.box("Back", 0, tapped_y, 1081, 1920, {1, 1, 1, 1}).game_object();
    ripple = &tapped->add_component<rippleNew>();
    ripple_object = &engine().create_object("Ripple", s.canvas_object);
    RectLayout& r = ripple_object->transform().rect();
    // With both anchors at the middle, anchored_position is the offset from the canvas centre, and
    // the expected values can be written as press point minus centre.
    r.anchor_min = r.anchor_max = {0.5f, 0.5f};
    listening_graph(*ripple_object);
    ripple->ripple = ripple_object;
    // Gives the new components one step before the first tap arrives.
    frame();
  }
  Vec2 placed() { return ripple_object->transform().rect().anchored_position; }
};

TEST_F(Ripple, APressAtTheScreensCentrePutsTheRippleAtTheOrigin) {
  build();
  tap({540, 960});
  EXPECT_EQ(placed(), (Vec2{0, 0}));
  EXPECT_EQ(ripple->press_position, (Vec2{540, 960}));
  EXPECT_EQ(heard, (Heard{"Ripple:y"}));
}

TEST_F(Ripple, ThePressPointCountsNotTheReleasePointAndTheElementsYShiftsTheCentre) {
  build(100);
  input->press({300, 1200});
  input->release({303, 1201});  // under the drag threshold: still a click
  frame();
  EXPECT_EQ(ripple->press_position, (Vec2{300, 1200}));
  // Works out to (-240, 140). The element's own y of 100 is subtracted as well, and the release
  // point plays no part.
  EXPECT_EQ(placed(), (Vec2{300 - 540, 1200 - 960 - 100}));
}

TEST_F(Ripple, WithoutARippleOnlyThePositionChangesAndAGraphlessRippleMovesButHearsNothing) {
  build();
  GameObject& lamp = engine().create_object("Lamp");
  lamp.set_active(false);
  // The lamp shows how far a tap got: it stays off when the ripple or its graph is missing and
  // goes on only when both are there.
  ripple->switch_on = &lamp;
  ripple->ripple = nullptr;
  tap({10, 20});
  EXPECT_EQ(ripple->press_position, (Vec2{10, 20}));
  EXPECT_TRUE(log.contains(LogLevel::Error, "rippleObj is not set"));
  GameObject& bare = engine().create_object("Bare", s.canvas_object);
  ripple->ripple = &bare;
  tap({540, 970});
  // The ripple is moved before its graph is looked up, so the missing graph costs the event but
  // not the movement: 970 - 960 = 10.
  EXPECT_EQ(bare.transform().rect().anchored_position, (Vec2{0, 10}));
  EXPECT_TRUE(log.contains(LogLevel::Error, "rippleObj 'Canvas/Bare' has no state graph"));
  EXPECT_FALSE(lamp.active_self());
  ripple->ripple = ripple_object;
  tap({540, 970});
  EXPECT_TRUE(lamp.active_self());
}

TEST_F(Ripple, APressThatAScrollingParentTakesOverIsNoTap) {
  build();
  GameObject& list = s.element("List", 0, 0, 1080, 1920);
  list.add_component<dragIMG>();  // anything that takes drags
  tapped->set_parent(&list);
  frame();
  input->press({500, 500});
  // 100 pixels is well over the threshold of 5, so the press becomes a drag for the parent and the
  // click is dropped. The press position keeps its initial value too.
  input->move({500, 600});
  input->release({500, 600});
  frame();
  EXPECT_TRUE(heard.empty());
  EXPECT_EQ(ripple->press_position, (Vec2{0, 0}));
}

struct OddRipple : Ripple {
  // Half of 1081 is 540.5; without whole-number division the ripple would land at -0.5 instead of
  // 0.
  OddRipple() : Ripple(1081, 1920) {}
};

TEST_F(OddRipple, TheCentreOfAnOddWidthIsAWholePixel) {
  build();
  tap({540, 960});
  EXPECT_EQ(placed(), (Vec2{0, 0})) << "1081 div 2 is 540";
}

using Button = testing::CanvasFixture;

TEST_F(Button, ATapSendsYToTheGraphOnTheSameObjectAndAGraphlessButtonIsAnError) {
  GameObject& ok = s.box("Ok", 0, 0, 50, 50, {1, 1, 1, 1}).game_object();
  ok.add_component<onclick>();
  listening_graph(ok);
  GameObject& bare = s.box("Bare", 100, 0, 50, 50, {1, 1, 1, 1}).game_object();
  bare.add_component<onclick>();
  frame();
  tap({10, 10});
  EXPECT_EQ(heard, (Heard{"Ok:y"}));
  tap({110, 10});
  EXPECT_TRUE(log.contains(LogLevel::Error, "'Canvas/Bare' has no state graph"));
}

TEST_F(Button, ANamedEventGoesToTheTargetsGraphAndANonInteractableButtonSendsNothing) {
  GameObject& screen = engine().create_object("Screen");
  listening_graph(screen);
  GameObject& record = s.box("Record", 0, 0, 50, 50, {1, 1, 1, 1}).game_object();
  auto& button = record.add_component<onclick>();
  button.event_name = "record";
  button.target = &screen;
  GameObject& other = s.box("Other", 100, 0, 50, 50, {1, 1, 1, 1}).game_object();
  listening_graph(other);
  other.add_component<onclick>();  // no name, no target: "y" to its own graph, as before
  frame();
  tap({10, 10});
  tap({110, 10});
  // The third tap must add nothing, which is why heard holds two entries after three taps.
  button.interactable = false;
  tap({10, 10});
  EXPECT_EQ(heard, (Heard{"Screen:record", "Other:y"}));
  // Switched back on so that the missing target, and not the disabled button, is what stops the
  // event.
  button.interactable = true;
  engine().destroy(screen);
  // Lets the destruction take effect before the tap. The button still holds its target setting and
  // must notice that the object is gone instead of falling back to its own graph.
  frame();
  tap({10, 10});
  EXPECT_TRUE(log.contains(LogLevel::Error, "the button's target is gone: \"record\" not sent"));
}

}  // namespace
}  // namespace gr
