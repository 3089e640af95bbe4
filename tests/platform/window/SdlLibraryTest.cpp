// SDL2 is not linked: opening the window loads it. This executable links the window library alone
// (not SDL2), so it sees the process as the app does.
#include "platform/window/SdlLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/engine/Engine.h"
#include "platform/render/RenderServices.h"
#include "platform/window/DesktopWindow.h"

namespace gr {
namespace {

TEST(SdlLibrary, LoadsWhenTheWindowOpensAndWorks) {
  Engine engine;
  RenderServices::install(engine, {90, 160});
  EXPECT_FALSE(sdl::library().in_process());
  auto window = DesktopWindow::open(engine, {.dummy_display = true}).value();
  EXPECT_TRUE(sdl::library().in_process());
  for (int i = 0; i < 3; ++i) engine.step();
  EXPECT_EQ(window->frames_presented(), 3);
  EXPECT_GT(window->width(), 0);
}

}  // namespace
}  // namespace gr
