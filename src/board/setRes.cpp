/*
 * Scales both sides by the same two thirds: 1600 × 900 becomes 1066 × 600, rounded down.
 */
#include "board/setRes.h"

#include "platform/engine/Engine.h"
#include "platform/render/Screen.h"

namespace gr {

void setRes::start() {
  Screen& screen = service<Screen>();
  const int width = screen.width();
  const int height = screen.height();
  if (2 * height >= 1800) screen.set_resolution((2 * width) / 3, (2 * height) / 3, true);
}

}  // namespace gr
