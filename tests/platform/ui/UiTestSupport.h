#pragma once
// Small scenes for the UI tests: an engine with a tiny screen, an overlay canvas covering it, and
// helpers to add elements and read the screen back.
#include <string>

#include "platform/engine/Engine.h"
#include "platform/render/RenderServices.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRegistration.h"
#include "platform/ui/UiServices.h"

namespace gr::testing {

struct UiScene {
  Engine engine;
  GameObject* canvas_object = nullptr;
  Canvas* canvas = nullptr;

  UiScene(int width, int height) {
    register_ui_types();
    RenderServices::install(engine, {width, height, 160});
    UiServices::install(engine);
    canvas_object = &engine.create_object("Canvas");
    canvas = &canvas_object->add_component<Canvas>();
  }

  // A rect element under `parent` (default: the canvas), anchored at the parent's bottom-left,
  // pivot at its own bottom-left: (x, y) are its lower-left corner in parent units.
  GameObject& element(const std::string& name, float x, float y, float w, float h, GameObject* parent = nullptr) {
    GameObject& o = engine.create_object(name, parent ? parent : canvas_object);
    RectLayout& r = o.transform().rect();
    r.anchor_min = r.anchor_max = {0, 0};
    r.pivot = {0, 0};
    r.anchored_position = {x, y};
    r.size_delta = {w, h};
    return o;
  }
  Image& box(const std::string& name, float x, float y, float w, float h, Color c, GameObject* parent = nullptr) {
    auto& img = element(name, x, y, w, h, parent).add_component<Image>();
    img.color = c;
    return img;
  }

  const Bitmap& screen() { return engine.service<Screen>().framebuffer()->pixels(); }
  Rgba8 at(int x, int y) { return screen().at(x, y); }

  // The screen as text, top row first: one character a pixel from `legend` (colour -> char),
  // '.' for anything else.
  std::string picture(std::initializer_list<std::pair<Rgba8, char>> legend) {
    const Bitmap& b = screen();
    std::string out;
    for (int y = b.height() - 1; y >= 0; --y) {
      for (int x = 0; x < b.width(); ++x) {
        char ch = '.';
        for (const auto& [c, k] : legend)
          if (b.at(x, y) == c) ch = k;
        out += ch;
      }
      out += '\n';
    }
    return out;
  }
};

}  // namespace gr::testing
