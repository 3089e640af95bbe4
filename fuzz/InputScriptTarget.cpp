// Scripted input (`--input` files, InputScript): a bad file is refused before anything runs, the
// refusal naming the file; a good one is played into a small screen (an event system, a canvas
// with a picture and a text label) for 30 frames, the events due by then delivered.
#include <cstdint>

#include "FuzzInput.h"
#include "platform/engine/Engine.h"
#include "platform/render/RenderServices.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputScript.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRegistration.h"
#include "platform/ui/UiServices.h"

namespace {

gr::GameObject& element(gr::Engine& engine, const char* name, gr::GameObject& parent, float x, float y, float size) {
  gr::GameObject& object = engine.create_object(name, &parent);
  gr::RectLayout& rect = object.transform().rect();
  rect.anchor_min = rect.anchor_max = {0, 0};
  rect.pivot = {0, 0};
  rect.anchored_position = {x, y};
  rect.size_delta = {size, size};
  return object;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  gr::fuzz::quiet_log();
  constexpr const char* kName = "fuzzed-input.json";
  auto script = gr::InputScript::parse(gr::fuzz::as_text(data, size), kName);
  if (!script) {
    gr::fuzz::expect_names(script.error(), kName);
    return 0;
  }
  gr::register_ui_types();
  gr::Engine engine;
  gr::RenderServices::install(engine, {64, 64, 160});
  gr::UiServices::install(engine);
  engine.create_object("EventSystem").add_component<gr::EventSystem>();
  gr::GameObject& canvas = engine.create_object("Canvas");
  canvas.add_component<gr::Canvas>();
  element(engine, "Pad", canvas, 0, 0, 40).add_component<gr::Image>();
  gr::Text& label = element(engine, "Title", canvas, 20, 20, 30).add_component<gr::Text>();
  label.text = "Text";
  std::move(script).value().play(engine);
  engine.run(30);
  return 0;
}
