#include "platform/window/Letterbox.h"

#include <gtest/gtest.h>

namespace gr {
namespace {

TEST(Letterbox, ThePictureKeepsItsAspectCentredBetweenBars) {
  struct Case {
    int picture_w, picture_h, area_w, area_h;
    int x, y, w, h;
  };
  for (const Case& c : {
           Case{1280, 720, 1280, 720, 0, 0, 1280, 720},   // exact
           Case{1280, 720, 400, 700, 0, 237, 400, 225},   // wide picture, tall window: bars above and below
           Case{720, 1280, 1000, 600, 331, 0, 338, 600},  // tall picture, wide window: bars left and right
           Case{720, 720, 1152, 648, 252, 0, 648, 648},   // square
           Case{1600, 896, 640, 1024, 0, 333, 640, 358},  // 358.4 rounds down
           Case{1080, 1920, 3, 1000, 0, 497, 3, 5},       // 5.33
           Case{1280, 720, 1, 1, 0, 0, 1, 1},             // never smaller than a pixel
           Case{160, 90, 1600, 900, 0, 0, 1600, 900},     // scaled up
       }) {
    const Letterbox box = Letterbox::fit(c.picture_w, c.picture_h, c.area_w, c.area_h);
    const std::string what = std::to_string(c.picture_w) + "x" + std::to_string(c.picture_h) + " in " +
                             std::to_string(c.area_w) + "x" + std::to_string(c.area_h);
    EXPECT_EQ(box.x(), c.x) << what;
    EXPECT_EQ(box.y(), c.y) << what;
    EXPECT_EQ(box.width(), c.w) << what;
    EXPECT_EQ(box.height(), c.h) << what;
  }
}

TEST(Letterbox, WindowPointsMapThroughTheBarsToScreenPixelsYUp) {
  // 1280 x 720 in a 400 x 700 window: the picture is rows 237..461, 0.3125 window pixels a screen pixel.
  const Letterbox box = Letterbox::fit(1280, 720, 400, 700);
  struct Case {
    double x, y;
    float sx, sy;
  };
  for (const Case& c : {
           Case{0, 237, 0, 720},        // the picture's top-left corner
           Case{400, 462, 1280, 0},     // its bottom-right corner
           Case{200, 349.5, 640, 360},  // the centre
           Case{100, 100, 320, 1158.4f},  // in the top bar: above the screen
           Case{100, 600, 320, -441.6f},  // in the bottom bar: below it
       }) {
    const Vec2 p = box.to_picture(c.x, c.y);
    EXPECT_NEAR(p.x, c.sx, 0.01) << c.x << "," << c.y;
    EXPECT_NEAR(p.y, c.sy, 0.01) << c.x << "," << c.y;
  }
}

TEST(Letterbox, AnEmptyWindowOrPictureMapsEverythingToTheCentre) {
  for (const Letterbox& box : {Letterbox::fit(1280, 720, 0, 500), Letterbox::fit(1280, 720, 500, -1), Letterbox::fit(0, 0, 500, 500)}) {
    EXPECT_EQ(box.width(), 0);
    EXPECT_EQ(box.height(), 0);
  }
  const Vec2 p = Letterbox::fit(1280, 720, 0, 0).to_picture(10, 10);
  EXPECT_EQ(p.x, 640);
  EXPECT_EQ(p.y, 360);
}

}  // namespace
}  // namespace gr
