/*
 * Gives each test a running engine with a loaded scene, plus helpers that send pointer input and
 * advance frames. Setup builds the scene text, starts a session over a temporary folder, loads the
 * text, steps once and looks up the editor. A test that needs other objects passes its own text to
 * `open_scene`, which replaces the session and refreshes the engine and editor pointers.
 */
#pragma once
// A composition screen for the editor tests: the shipped session (every service and type), a
// stage camera that shows a world-space composition canvas on a 1280 × 720 screen, an event
// system, the standard recording rig and a CompositionEditor on the canvas.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/Session.h"
#include "editor/CompositionEditor.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/graph/Board.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/PointerInput.h"
#include "support/SceneLoading.h"
#include "support/TempFolder.h"

namespace gr::testing {

// Both arguments are pasted into the JSON as they are. `extra_objects` follows the last object, so
// it has to start with a comma; `composition_children` has to be a complete array. The composition
// file tests find the end of the Editor object by its exact text, so a change there has to be made
// in both places.
inline std::string editor_scene(const std::string& extra_objects = "", const std::string& composition_children = "[]") {
  return R"({
  "format": 1, "name": "editor test",
  "screen": {"size": [1280, 720], "dpi": 160},
  "include": ["recording"],
  "board": {"fontList": {"kind": "array", "of": "object"}},
  "assets": [{"name": "flower", "type": "sprite", "file": "../assets/pictures/flower.png"},
             {"name": "sans", "type": "font", "file": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}],
  "objects": [
    {"name": "Stage Camera", "position": [0, 0, -10],
     "components": [{"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 360, "backgroundColor": "#202020"}}]},
    {"name": "Fonts", "components": [{"type": "setfontlist", "fields": {"folderName": "fonts", "countFont": 5}},
                                      {"type": "StateGraph", "graph": {"name": "fonts", "events": ["c01"], "states": [{"name": "Idle"}]}}]},
    {"name": "EventSystem", "components": [{"type": "EventSystem", "fields": {"pixelDragThreshold": 5}}]},
    {"name": "Composition", "rect": {"size": [1280, 720]},
     "components": [{"type": "Canvas", "fields": {"renderMode": 2, "worldCamera": {"ref": "Stage Camera"}}},
                    {"type": "Animator"}], "children": )" + composition_children + R"(},
    {"name": "Editor",
     "components": [{"type": "CompositionEditor", "fields": {"composition": {"ref": "Composition"}, "defaultFont": "sans", "fonts": {"ref": "Fonts"},
                                                            "captureView": {"ref": "Recording Camera"}}}]})" +
         extra_objects + R"(
  ]})";
}

struct EditorFixture : ::testing::Test {
  // Declared before the session and so destroyed after it: the folder outlives the engine that
  // stores into it.
  TempFolder storage;
  std::unique_ptr<app::Session> session;
  Engine* engine = nullptr;
  CompositionEditor* editor = nullptr;
  LogCapture log;

  void SetUp() override { open_scene(editor_scene()); }

  // Object and component pointers taken from the previous scene are invalid after this call.
  void open_scene(const std::string& text) {
    session.reset();  // one engine at a time
    app::SessionOptions options;
    options.storage = storage.path();
    session = app::Session::start(options).value();
    engine = &session->engine();
    testing::load_scene_text(*engine, text, "editor test", std::filesystem::path(GLYPHREEL_SOURCE_DIR) / "scenes");
    // One step before the lookup lets the loaded components start, so that tests meet an editor
    // that is already running.
    engine->step();
    editor = engine->find_object("Editor")->get_component<CompositionEditor>();
    ASSERT_NE(editor, nullptr);
  }

  void frames(int n) { engine->run(n); }
  // Until the font catalogue has put its fonts into "fontList".
  void wait_for_fonts() {
    // The last of the five slots is the one checked. The size test comes first, so `at(4)` is not
    // reached on a shorter list.
    const auto loaded = [&] {
      VariablePtr list = engine->service<Board>().find("fontList");
      return list && list->size() == 5 && list->at(4).kind() == ValueKind::Asset && list->at(4).as_asset();
    };
    ASSERT_TRUE(engine->run_until(loaded, 300)) << "the font catalogue did not load";
  }
  PointerInput& pointer() { return engine->service<PointerInput>(); }
  void tap(Vec2 at) {
    pointer().press(at);
    pointer().release(at);
    frames(1);
  }
  // The drag begins at the halfway move once that exceeds the threshold, and an item follows from
  // there: dragging from x = 0 to 100 carries it 50.
  void drag(Vec2 from, Vec2 to) {
    pointer().press(from);
    frames(1);
    pointer().move(from + (to - from) * 0.5f);
    frames(1);
    pointer().move(to);
    frames(1);
    pointer().release(to);
    frames(1);
  }
  // The screen point of the centre of an item (the stage camera shows the canvas 1:1, centred).
  Vec2 on_screen(int id) {
    // An item at (0, 100) is at (640, 460). This holds while the canvas has scale 1, so not for a
    // story canvas. An unknown id gives the zero point.
    const ComposedItem* item = editor->committed().find(id);
    return item ? Vec2{640 + item->position.x, 360 + item->position.y} : Vec2{};
  }
};

}  // namespace gr::testing
