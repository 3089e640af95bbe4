/*
 * Lays out coloured boxes with StackLayout and compares the rendered pixels with letter pictures,
 * top row first. The boxes are created at (0, 0), so their places in the pictures come from the
 * layout.
 */
#include <gtest/gtest.h>

#include "platform/ui/Image.h"
#include "platform/ui/StackLayout.h"
#include "UiTestSupport.h"

namespace gr {
namespace {

const Rgba8 kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255};

TEST(StackLayout, RowsGoFromTheTopDownAndCloseUpWhenOneIsHidden) {
  testing::UiScene s(6, 8);
  GameObject& list = s.element("List", 0, 0, 6, 8);
  list.add_component<StackLayout>().spacing = 1;
  s.box("A", 0, 0, 4, 2, {1, 0, 0, 1}, &list);
  GameObject& b = s.box("B", 0, 0, 2, 1, {0, 0, 1, 1}, &list).game_object();
  s.box("C", 0, 0, 6, 1, {1, 0, 0, 1}, &list);
  s.engine.step();
  s.engine.step();
  EXPECT_EQ(s.picture({{kRed, 'r'}, {kBlue, 'b'}}),
            ".rrrr.\n"
            ".rrrr.\n"
            "......\n"
            "..bb..\n"
            "......\n"
            "rrrrrr\n"
            "......\n"
            "......\n");
  // C moves up by B's height and one spacing, 1 + 1 pixels, from row 5 to row 3.
  b.set_active(false);
  s.engine.step();
  s.engine.step();
  EXPECT_EQ(s.picture({{kRed, 'r'}}),
            ".rrrr.\n"
            ".rrrr.\n"
            "......\n"
            "rrrrrr\n"
            "......\n"
            "......\n"
            "......\n"
            "......\n");
}

TEST(StackLayout, HorizontalTilesGoFromTheLeftEdgeAcross) {
  testing::UiScene s(8, 3);
  GameObject& row = s.element("Row", 0, 0, 8, 3);
  auto& layout = row.add_component<StackLayout>();
  layout.horizontal = true;
  layout.padding = 1;
  layout.spacing = 1;
  // A fills columns 1 and 2 after the padding, column 3 is spacing, and B starts at 4. A keeps its
  // height of 3 despite the padding.
  s.box("A", 0, 0, 2, 3, {1, 0, 0, 1}, &row);
  s.box("B", 0, 0, 3, 1, {0, 0, 1, 1}, &row);
  s.engine.step();
  s.engine.step();
  EXPECT_EQ(s.picture({{kRed, 'r'}, {kBlue, 'b'}}),
            ".rr.....\n"
            ".rr.bbb.\n"
            ".rr.....\n");
}

}  // namespace
}  // namespace gr
