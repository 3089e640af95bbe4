/*
 * Installs the UI services and connects the input queue to event handling, using the canvas
 * renderer's presence as the sign that this was already done.
 */
#include "platform/ui/UiServices.h"

#include "platform/engine/Engine.h"
#include "platform/ui/CanvasRenderer.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/PointerInput.h"

namespace gr {

void UiServices::install(Engine& engine) {
  if (engine.find_service<CanvasRenderer>()) return;
  engine.install_service(std::make_unique<CanvasRenderer>(engine));
  PointerInput& input = engine.install_service(std::make_unique<PointerInput>());
  engine.add_system(SystemPhase::Input, "ui events", [&engine, &input] {
    // Events taken while no EventSystem is current are dropped, not kept.
    std::vector<PointerInputEvent> events = input.take();
    if (events.empty()) return;
    if (EventSystem* es = EventSystem::current(engine)) es->process(events);
  });
}

}  // namespace gr
