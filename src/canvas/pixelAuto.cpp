/*
 * Scales a reference drag distance by the screen's density and writes it to an event system, at
 * creation or on request.
 */
#include "canvas/pixelAuto.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/Screen.h"

namespace gr {

void pixelAuto::awake() {
  if (!event_system_given_ && !event_system) event_system = game_object().get_component<EventSystem>();
  if (run_on_awake) update_pixel_drag(engine().service<Screen>().dpi());
}

void pixelAuto::update_pixel_drag(float screen_dpi) {
  EventSystem* events = event_system.get();
  if (!events) {
    Log::warning(kNoEventSystem);
    return;
  }
  // With the defaults, 160 dpi gives 8 × (160 / 100) = 12.8, which is rounded to 13 below.
  const float pixels = reference_pixel_drag * (screen_dpi / static_cast<float>(reference_dpi));
  if (!std::isfinite(pixels) || std::abs(pixels) > 1e9f) {
    // A reference density of 0 divides by zero; an int cannot hold the answer.
    Log::warning(describe() + ": no drag threshold for " + std::to_string(screen_dpi) + " dpi at a reference of " +
                 std::to_string(reference_dpi) + " dpi; it stays " + std::to_string(events->drag_threshold()));
    return;
  }
  // nearbyint follows the current rounding mode, by default nearest-even: 12.5 becomes 12 and 13.5
  // becomes 14.
  events->set_drag_threshold(static_cast<int>(std::nearbyint(pixels)));  // halves to even
}

}  // namespace gr
