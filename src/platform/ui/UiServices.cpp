/*
 * Installs the UI services on an engine and adds the input-phase step that empties both queues and
 * delivers their events, pointer before keyboard.
 */
#include "platform/ui/UiServices.h"

#include "platform/engine/Engine.h"
#include "platform/ui/CanvasRenderer.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/KeyboardInput.h"
#include "platform/ui/PointerInput.h"

namespace gr {

void UiServices::install(Engine& engine) {
  // The renderer doubles as the mark of an earlier install; a second run would add the step twice.
  if (engine.find_service<CanvasRenderer>()) return;
  engine.install_service(std::make_unique<CanvasRenderer>(engine));
  PointerInput& input = engine.install_service(std::make_unique<PointerInput>());
  KeyboardInput& keyboard = engine.install_service(std::make_unique<KeyboardInput>());
  engine.add_system(SystemPhase::Input, "ui events", [&engine, &input, &keyboard] {
    // Taken before looking for an event system, so input that arrives without one is dropped
    // instead of piling up.
    std::vector<PointerInputEvent> events = input.take();
    if (!events.empty())
      if (EventSystem* es = EventSystem::current(engine)) es->process(events);
    for (const KeyboardInputEvent& k : keyboard.take()) {
      if (const auto* text = std::get_if<std::string>(&k.input))
        EventSystem::deliver_text(engine, *text);
      else
        EventSystem::deliver_key(engine, std::get<KeyPress>(k.input));
    }
  });
}

}  // namespace gr
