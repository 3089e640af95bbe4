/*
 * Feeds pointer presses, moves and releases to a scene and compares the order of the callbacks
 * that result. DragItem and PressItem implement different handler interfaces and append "event
 * name" lines to one log owned by the Events fixture. A test places items, steps a frame, sends
 * input, steps again and then compares the whole log, so an extra, missing or misplaced callback
 * fails it. Tests that go through several rounds clear the log in between.
 */
#include <gtest/gtest.h>

#include "platform/engine/PointerEvents.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PointerInput.h"
#include "platform/ui/UiServices.h"
#include "UiTestSupport.h"

namespace gr {
namespace {

using Log = std::vector<std::string>;

// Handles clicks and drags but not presses, like a draggable canvas item.
class DragItem : public Component,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
 public:
  // The handlers use this without a null check, so it must be set before any event arrives;
  // Events::item does that.
  Log* log = nullptr;
  // Both hold values from the latest callback only: last_delta from the last drag step,
  // press_position from the last click.
  Vec2 last_delta{}, press_position{};
  std::string name() const { return game_object().name(); }
  void on_pointer_click(PointerEventData& e) override {
    log->push_back("click " + name());
    press_position = e.press_position;
  }
  void on_begin_drag(PointerEventData&) override { log->push_back("begin " + name()); }
  void on_drag(PointerEventData& e) override {
    log->push_back("drag " + name());
    last_delta = e.delta;
  }
  void on_end_drag(PointerEventData&) override { log->push_back("end " + name()); }
};

// Handles presses and releases (and clicks), like a button or a handle.
class PressItem : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
 public:
  Log* log = nullptr;
  std::string name() const { return game_object().name(); }
  void on_pointer_down(PointerEventData&) override { log->push_back("down " + name()); }
  void on_pointer_up(PointerEventData&) override { log->push_back("up " + name()); }
  void on_pointer_click(PointerEventData&) override { log->push_back("click " + name()); }
};

struct Events : ::testing::Test {
  testing::UiScene s{100, 100};
  EventSystem* es = nullptr;
  PointerInput* input = nullptr;
  Log log;
  void SetUp() override {
    es = &s.engine.create_object("EventSystem").add_component<EventSystem>();
    es->pixel_drag_threshold = 10;
    input = &s.engine.service<PointerInput>();
  }
  template <class T>
  T& item(const std::string& name, float x, float y, float w, float h, GameObject* parent = nullptr) {
    // The box supplies the graphic that the pointer can hit, and the handler is added to the same
    // object. T needs a public log pointer, as both item classes have.
    auto& img = s.box(name, x, y, w, h, {1, 1, 1, 1}, parent);
    auto& c = img.game_object().add_component<T>();
    c.log = &log;
    return c;
  }
  void frame() { s.engine.step(); }
};

TEST_F(Events, ATapIsAClickOnTheTopmostItem) {
  item<DragItem>("Back", 0, 0, 50, 50);
  auto& front = item<DragItem>("Front", 20, 20, 50, 50);
  frame();
  input->press({30, 30});
  // One pixel of movement is below the threshold of 10, so this is still a click. The click
  // reports where the press was, (30, 30), and not where the release was.
  input->release({31, 30});
  frame();
  EXPECT_EQ(log, (Log{"click Front"}));
  EXPECT_EQ(front.press_position, (Vec2{30, 30}));
  // Where only the back one lies, it gets the click; where nothing lies, nobody does.
  log.clear();
  // (5, 5) lies outside Front, which starts at 20, and (90, 5) lies outside both items.
  input->press({5, 5});
  input->release({5, 5});
  input->press({90, 5});
  input->release({90, 5});
  frame();
  EXPECT_EQ(log, (Log{"click Back"}));
}

TEST_F(Events, ADragBeginsAtTheThresholdAndTheReleaseStillClicksTheSameItem) {
  auto& it = item<DragItem>("Item", 10, 10, 60, 60);
  frame();
  input->press({20, 20});
  input->move({25, 20});  // 5 pixels: below the threshold
  input->move({30, 20});  // 10: a drag begins, and its first step
  input->move({33, 24});
  input->release({33, 24});
  frame();
  // The click comes before the end of the drag, and it comes at all because the release is still
  // over the pressed item.
  EXPECT_EQ(log, (Log{"begin Item", "drag Item", "drag Item", "click Item", "end Item"}));
  // The delta is measured from the previous position and not from the press: (33, 24) minus (30,
  // 20) is (3, 4).
  EXPECT_EQ(it.last_delta, (Vec2{3, 4}));
}

TEST_F(Events, AReleaseOffTheItemEndsTheDragWithoutAClick) {
  item<DragItem>("Item", 10, 10, 20, 20);
  frame();
  input->press({15, 15});
  // One long move is enough to pass the threshold, so it gives both the begin and the first drag
  // step. The item ends at 30, so the release at 80 is off it.
  input->move({80, 80});
  input->release({80, 80});
  frame();
  EXPECT_EQ(log, (Log{"begin Item", "drag Item", "end Item"}));
}

TEST_F(Events, AThresholdOfZeroMakesEveryMovementADrag) {
  es->set_drag_threshold(0);
  item<DragItem>("Item", 10, 10, 20, 20);
  frame();
  input->press({15, 15});
  // A single pixel now starts a drag, and the release inside the item still counts as a click.
  input->move({15, 16});
  input->release({15, 16});
  frame();
  EXPECT_EQ(log, (Log{"begin Item", "drag Item", "click Item", "end Item"}));
}

TEST_F(Events, PressTargetsGetDownAndUpAndLoseTheClickWhenAParentTakesTheDrag) {
  auto& list = item<DragItem>("List", 0, 0, 100, 100);
  // The button is a child of the list and handles no drags, so a drag that starts on it goes up to
  // its parent.
  item<PressItem>("Button", 10, 10, 30, 30, &list.game_object());
  frame();
  input->press({20, 20});
  input->release({20, 20});
  frame();
  EXPECT_EQ(log, (Log{"down Button", "up Button", "click Button"}));
  log.clear();
  input->press({20, 20});
  // The move is 25 pixels, past the threshold. The button gets its "up" after the list's begin and
  // before the first drag step, so it is not left pressed. The press belonged to the button, so
  // the list gets no click either, although the release is over it.
  input->move({20, 45});  // the list takes the pointer over as a drag
  input->release({20, 45});
  frame();
  EXPECT_EQ(log, (Log{"down Button", "begin List", "up Button", "drag List", "end List"}));
}

TEST_F(Events, GraphicsThatAreNoRaycastTargetsLetThePointerThrough) {
  item<DragItem>("Back", 0, 0, 50, 50);
  auto& cover = s.box("Cover", 0, 0, 50, 50, {1, 1, 1, 0.5f});
  // The cover is still drawn on top; only the search for what lies under the pointer passes over
  // it.
  cover.raycast_target = false;
  frame();
  input->press({10, 10});
  input->release({10, 10});
  frame();
  EXPECT_EQ(log, (Log{"click Back"}));
  // Without an event system, input is dropped.
  log.clear();
  es->set_enabled(false);
  input->press({10, 10});
  input->release({10, 10});
  frame();
  EXPECT_TRUE(log.empty());
}

TEST_F(Events, RotatedAndScaledElementsAreHitWhereTheyAreDrawn) {
  auto& diamond = item<DragItem>("Diamond", 40, 40, 20, 20);
  RectLayout& r = diamond.game_object().transform().rect();
  r.pivot = {0.5f, 0.5f};
  // The square keeps its centre at (50, 50). Turned by 45 degrees its corners reach about 14.1
  // from there, so (63, 50), 13 away, is inside. At (59, 59) the offsets add up to 18, more than
  // 14.1, so that point is outside.
  r.anchored_position = {50, 50};
  diamond.game_object().transform().set_local_euler({0, 0, 45});
  auto& big = item<DragItem>("Big", 5, 5, 5, 5);
  // Scaling works from the lower-left corner, so 5 units times 3 end at 20: (18, 18) is a hit and
  // (21, 12) a miss.
  big.game_object().transform().set_local_scale({3, 3, 1});  // covers 5..20
  frame();
  struct Case {
    Vec2 at;
    const char* hit;
  };
  for (const Case& c : {Case{{63, 50}, "Diamond"},  // beyond the unturned square, inside the diamond
                        Case{{50, 36.5f}, "Diamond"}, Case{{59, 59}, nullptr},  // an unturned corner
                        Case{{18, 18}, "Big"}, Case{{21, 12}, nullptr}}) {
    log.clear();
    input->press(c.at);
    input->release(c.at);
    frame();
    EXPECT_EQ(log, c.hit ? Log{std::string("click ") + c.hit} : Log{}) << c.at.x << ", " << c.at.y;
  }
}

}  // namespace
}  // namespace gr
