/*
 * Checks the resolution that setRes leaves after one engine step, using a new engine for each
 * screen size.
 */
#include "board/setRes.h"

#include <gtest/gtest.h>

#include "board/BoardRegistration.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/render/RenderServices.h"

namespace gr {
namespace {

TEST(SetRes, TallScreensGetTwoThirdsOfTheirSizeInFullScreen) {
  struct Case {
    int width, height, want_width, want_height;
  };
  // Sizes are cut to whole pixels: 2560 * 2 / 3 is 1706.67 and gives 1706. Heights 900 and 899 sit
  // on either side of the limit.
  for (const Case& c : {Case{1080, 1920, 720, 1280}, Case{1440, 2560, 960, 1706}, Case{600, 900, 400, 600},
                        Case{600, 899, 600, 899}, Case{480, 854, 480, 854}}) {
    Engine engine;
    RenderServices::install(engine, {c.width, c.height});
    Screen& screen = engine.service<Screen>();
    // Starts windowed, so a true flag afterwards can only come from the component.
    screen.set_full_screen(false);
    engine.create_object("Shell").add_component<setRes>();
    engine.step();
    EXPECT_EQ(screen.width(), c.want_width) << c.width << "x" << c.height;
    EXPECT_EQ(screen.height(), c.want_height) << c.width << "x" << c.height;
    EXPECT_EQ(screen.full_screen(), c.height >= 900) << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace gr
