#include "canvas/dragIMG.h"

#include "CanvasFixture.h"
#include "platform/engine/Engine.h"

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
    for (GameObject* o : {scale, rotate, panel}) listening_graph(*o);
  }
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
  EXPECT_EQ(time_scale(), 0);
  EXPECT_TRUE(heard.empty());
  frames(2);
  EXPECT_EQ(time_scale(), 1);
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
  EXPECT_EQ(where(), (start + Vec3{24, -25, 0})) << "no jump: the item moved as far as the finger";
  heard.clear();
  input->release({130, 60});
  frame();
  EXPECT_EQ(heard, (Heard{"Panel:n", "Scale:n", "Rotate:n"}));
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
  input->release({190, 190});
  frame();
  ASSERT_TRUE(drag->dragging());
  heard.clear();
  tap({60, 60});
  EXPECT_TRUE(heard.empty());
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
  EXPECT_EQ(heard, (Heard{"Scale:y"}));
  EXPECT_TRUE(log.contains(LogLevel::Error, "rotateOBJ 'Canvas/Bare' has no state graph"));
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
  EXPECT_EQ(time_scale(), 0);
}

}  // namespace
}  // namespace gr
