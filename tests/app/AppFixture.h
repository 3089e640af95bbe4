#pragma once
// The shipped app (scenes/app/app.json) run headless in the test's process, the way
// `glyphreel run app/app.json --input FILE` runs it: the same Session, the same scene, and a
// person's presses, typing and keys as scripted input, given stage by stage at the frames the
// test has reached (each stage waits for what the app shows before the next presses come).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "app/Session.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/graph/Board.h"
#include "platform/graph/StateGraph.h"
#include "platform/render/Screen.h"
#include "platform/ui/InputScript.h"
#include "support/SceneLoading.h"
#include "support/TempFolder.h"

namespace gr::testing {

struct AppRun {
  TempFolder storage;
  LogCapture log;
  std::unique_ptr<app::Session> session;

  explicit AppRun(app::SessionOptions options = {}) {
    options.storage = storage.path();
    session = app::Session::start(options).value();
    testing::loaded_scene(session->load_scene("app/app.json"));
    // As in the headless commands: nobody looks at the screen, so it is not drawn.
    engine().service<Screen>().set_watched(false);
  }

  Engine& engine() { return session->engine(); }

  // One frame as the headless commands run it: while only background work runs, the frame
  // waits for it (at most 1/30 s) instead of spinning through the scene's time.
  void frame() {
    if (session->background_work_running()) session->idle_frame();
    engine().step();
  }

  // Frames until `done()` holds, at most `limit` of them (or 60 s of wall time).
  template <class F>
  bool step_until(F done, int limit = 3000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int i = 0; i < limit && !done() && std::chrono::steady_clock::now() < deadline; ++i) frame();
    return done();
  }

  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }

  std::string state_of(const std::string& object) {
    GameObject* o = engine().find_object(object);
    StateGraph* graph = o ? first_graph(*o) : nullptr;
    return graph ? std::string(graph->current_state()) : std::string("(no graph on " + object + ")");
  }

  bool in_state(const std::string& object, const std::string& state) { return state_of(object) == state; }

  // Scripted input from the next frame on: `events` as in an --input file, their frames counted
  // from now.
  void input(nlohmann::json events) {
    const std::int64_t now = engine().time().frame_count;
    for (auto& e : events)
      if (e.contains("frame")) e["frame"] = now + 1 + e["frame"].get<std::int64_t>();
    auto script = InputScript::parse(events.dump(), "test input");
    ASSERT_TRUE(script.ok()) << script.error();
    std::move(script).value().play(engine());
  }

  // A click (press and release) at a screen point of the 1600 x 896 screen, y up.
  void click(float x, float y) {
    input(nlohmann::json::array({{{"frame", 0}, {"press", {x, y}}}, {{"frame", 1}, {"release", {x, y}}}}));
    frames(3);
  }

  bool active(const std::string& path) {
    GameObject* o = engine().find_object(path);
    return o && o->active_in_hierarchy();
  }

  std::string board_string(const std::string& name) { return engine().service<Board>().get_string(name)->as_string(); }
  bool board_bool(const std::string& name) { return engine().service<Board>().get_bool(name)->as_bool(); }

  std::filesystem::path work_folder() { return storage.path() / "Glyphreel"; }
};

// Where the app's controls are on its screen (centres, screen pixels, y up).
namespace app_screen {
inline constexpr float kRecordMp4[] = {800, 59};
inline constexpr float kLandscape[] = {75, 59};
inline constexpr float kStory[] = {365, 59};
inline constexpr float kRecordGif[] = {1060, 59};
inline constexpr float kResultConvert[] = {670, 431};
inline constexpr float kResultPreview[] = {310, 431};
inline constexpr float kResultUpload[] = {670, 431};
inline constexpr float kResultClose[] = {850, 431};
inline constexpr float kAddText[] = {75, 147};
inline constexpr float kSave[] = {1410, 866};
inline constexpr float kPresetFade[] = {1375, 220};
inline constexpr float kAddTile[] = {220, 147};
inline constexpr float kFirstTile[] = {340, 501};
inline constexpr float kCanvasCorner[] = {40, 210};  // the composition's background, where no item lands
// The font buttons of the side panel, from the catalogue's first font down.
inline float font_button_y(int index) { return 10 + 710 - 42.0f * static_cast<float>(index); }
inline constexpr float kFontButtonX = 1375;
}  // namespace app_screen

}  // namespace gr::testing
