// Where new items go.
#include <gtest/gtest.h>

#include "editor/ItemPlacement.h"

namespace gr {
namespace {

// The comparisons are strict, so boxes that only share an edge do not overlap: one ending at x 150
// and another starting there pass.
bool overlap(const PlacementBox& a, const PlacementBox& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

TEST(ItemPlacement, TheFirstItemGoesToTheCentre) { EXPECT_EQ(place_item({400, 100}, {1280, 720}, {}), (Vec2{0, 0})); }

TEST(ItemPlacement, ItemAfterItemLandsInsideTheCanvasAndCoversNoneBefore) {
  for (const Vec2 canvas : {Vec2{1280, 720}, Vec2{720, 720}}) {
    std::vector<PlacementBox> taken;
    for (int i = 0; i < 6; ++i) {
      const Vec2 size{300, 100};
      const Vec2 at = place_item(size, canvas, taken);
      const PlacementBox box{at - size * 0.5f, at + size * 0.5f};
      EXPECT_GE(box.min.x, -canvas.x / 2);
      EXPECT_LE(box.max.x, canvas.x / 2);
      EXPECT_GE(box.min.y, -canvas.y / 2);
      EXPECT_LE(box.max.y, canvas.y / 2);
      for (const PlacementBox& t : taken) EXPECT_FALSE(overlap(box, t)) << "item " << i << " on " << canvas.x;
      // Each box joins the list handed to the next call, so the sixth item is checked against all
      // five before it.
      taken.push_back(box);
    }
  }
}

TEST(ItemPlacement, AFullCanvasGivesThePlaceCoveredLeast) {
  // Everything but a strip on the right is taken.
  const std::vector<PlacementBox> taken = {{{-640, -360}, {500, 360}}};
  // The strip runs from x 500 to 640, so a 100 wide item fits uncovered only with its centre
  // between 550 and 590.
  const Vec2 at = place_item({100, 100}, {1280, 720}, taken);
  EXPECT_GE(at.x - 50, 500) << "the free strip";
  // Wherever a 400 by 400 item lies on this canvas it is covered completely, so no place beats
  // another and the tie must go to the centre.
  const Vec2 crowded = place_item({400, 400}, {1280, 720}, {{{-640, -360}, {640, 360}}});
  EXPECT_EQ(crowded, (Vec2{0, 0})) << "all covered alike: the centre";
}

TEST(ItemPlacement, ATurnedOrScaledItemTakesItsWholeOutline) {
  ComposedItem item;
  item.size = {200, 100};
  // A quarter turn swaps the sides: 200 by 100 becomes 100 wide and 200 high, reaching 50 and 100
  // from the centre.
  item.angle = 90;
  PlacementBox box = item_box(item);
  EXPECT_NEAR(box.max.x, 50, 1e-3);
  EXPECT_NEAR(box.max.y, 100, 1e-3);
  item.angle = 0;
  // A negative factor must not swap min and max: 200 times 2, halved, is 200 to either side.
  item.scale = {-2, 1};  // mirrored
  box = item_box(item);
  EXPECT_NEAR(box.max.x, 200, 1e-3);
  EXPECT_NEAR(box.min.x, -200, 1e-3);
}

TEST(ItemPlacement, AnItemWiderThanTheCanvasIsCentred) {
  // The taken box sits in the middle, yet x must stay 0; y is left unchecked, as the item may
  // still move up or down.
  EXPECT_EQ(place_item({2000, 100}, {1280, 720}, {{{-100, -50}, {100, 50}}}).x, 0);
}

}  // namespace
}  // namespace gr
