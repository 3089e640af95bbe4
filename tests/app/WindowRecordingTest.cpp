// A recording made in the window: the recording camera and the composition leave for the capture,
// and the window keeps showing the interface (the stage camera's picture, the overlay's panel)
// while the frames are captured off screen, and the composition again once the GIF is saved.
#include <gtest/gtest.h>

#include <fstream>

#include "app/Session.h"
#include "platform/engine/Engine.h"
#include "platform/graph/StateGraph.h"
#include "platform/render/Screen.h"
#include "platform/window/DesktopWindow.h"
#include "recording/Record.h"
#include "support/SceneLoading.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

constexpr const char* kScene = R"({"screen": {"size": [320, 180], "dpi": 110},
  "board": {"gif": {"kind": "bool", "value": true}, "square": {"kind": "bool", "value": false},
            "screen": {"kind": "float", "value": 1}, "pp": {"kind": "string", "value": ""}},
  "clips": {"intro": {"length": 1, "tracks": [],
    "events": [{"t": 1, "path": "/Recording Camera", "component": "myView", "set": "stopNow", "value": true}]}},
  "objects": [
    {"name": "Stage Camera", "position": [0, 0, -10], "components": [{"type": "Camera", "fields":
      {"orthographic": true, "orthographicSize": 90, "backgroundColor": "#305030", "depth": 0}}]},
    {"name": "Recording Camera", "position": [0, 0, -10], "components": [
      {"type": "Camera", "fields": {"orthographic": true, "orthographicSize": 360, "backgroundColor": "#000000", "depth": -1}},
      {"type": "myView", "fields": {"cam": {"ref": "Recording Camera"}}},
      {"type": "Recorder"},
      {"type": "Record", "fields": {"anim": {"ref": "Composition"}, "behavior": {"ref": "Flow"},
        "bloblo": {"ref": "Recording Camera"}, "sliderTime": {"ref": "UI/Speed"}, "reportText": {"ref": "UI/Status"},
        "playCanvas": {"ref": "Composition"}, "hideCanvas": {"ref": "UI/Editing"}}}]},
    {"name": "Composition", "rect": {"size": [1280, 720]}, "components": [
      {"type": "Canvas", "fields": {"renderMode": 2, "worldCamera": {"ref": "Stage Camera"}}},
      {"type": "Animator", "states": [{"name": "Intro", "clip": "intro"}]}],
     "children": [{"name": "Background", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
                   "components": [{"type": "Image", "fields": {"color": "#c03030"}}]}]},
    {"name": "UI", "rect": {"size": [320, 180]}, "components": [{"type": "Canvas", "fields": {"sortingOrder": 1}}],
     "children": [
       {"name": "Editing", "rect": {"size": [40, 40], "anchoredPosition": [-100, 0]},
        "components": [{"type": "Image", "fields": {"color": "#ffff00"}}]},
       {"name": "Panel", "rect": {"size": [40, 40], "anchoredPosition": [100, 0]},
        "components": [{"type": "Image", "fields": {"color": "#00ffff"}}]},
       {"name": "Status", "rect": {"size": [300, 30], "anchoredPosition": [0, 70]}, "components": [{"type": "Text",
        "fields": {"text": "", "fontSize": 20, "font": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}}]},
       {"name": "Speed", "rect": {"size": [10, 10], "anchoredPosition": [0, -80]},
        "components": [{"type": "Slider", "fields": {"value": 1, "minValue": 0, "maxValue": 2}}]}]},
    {"name": "Flow", "components": [{"type": "StateGraph", "graph": {"start": "Settle", "events": ["t", "ok"],
      "states": [
        {"name": "Settle", "actions": [{"type": "NextFrame"}], "transitions": {"FINISHED": "Record"}},
        {"name": "Record", "actions": [{"type": "CallOperation", "target": {"ref": "Recording Camera"},
          "component": "Record", "operation": "getCap", "arguments": ["Intro", {"board": "gif"}]}],
         "transitions": {"t": "Saved", "ok": "Saved"}},
        {"name": "Saved"}]}}]}]})";

// Reads three pixels before the recording and the same three while it runs: a corner clear of the
// interface, the middle of Editing and the middle of Panel. It does not wait for the graph to
// reach Saved.
TEST(WindowRecording, TheWindowShowsTheInterfaceWhileTheCaptureRunsOffScreen) {
  // Declared first so that it is destroyed last: the session has its storage in this folder, and
  // the window, opened on the session's engine, goes before both.
  testing::TempFolder dir;
  const std::string scene = (dir / "record.json").string();
  // The unnamed stream closes at the end of this statement, so the scene is fully written before
  // load_scene reads it.
  std::ofstream(scene) << kScene;
  app::SessionOptions options;
  options.realtime = true;
  options.storage = dir / "storage";
  auto started = app::Session::start(options);
  ASSERT_TRUE(started.ok()) << started.error();
  app::Session& session = *started.value();
  testing::loaded_scene(session.load_scene(scene));
  Engine& engine = session.engine();
  // At 1000 frames per second a frame is due every 1 ms, so hundreds of steps on the wall clock
  // stay short.
  auto window = DesktopWindow::open(engine, {.frames_per_second = 1000, .dummy_display = true}).value();
  const Screen& screen = engine.service<Screen>();
  auto pixel = [&](int x, int y) { return screen.framebuffer()->pixels().at(x, y); };
  const Rgba8 stage{0x30, 0x50, 0x30, 255}, composition{0xc0, 0x30, 0x30, 255}, editing{255, 255, 0, 255},
      panel{0, 255, 255, 255};
  engine.step();
  EXPECT_EQ(pixel(10, 10), composition);
  // The middle of Editing: column 160 - 100 = 60, row 180 / 2 = 90. Panel's column is 160 + 100 =
  // 260.
  EXPECT_EQ(pixel(60, 90), editing);
  EXPECT_EQ(pixel(260, 90), panel);

  const Record& record = *engine.find_object("Recording Camera")->get_component<Record>();
  // Steps until the animation runs, but for 600 frames at most, so a recording that does not start
  // fails at the next check instead of hanging.
  for (int frame = 0; frame < 600 && !record.animation_running(); ++frame) engine.step();
  ASSERT_TRUE(record.animation_running()) << "the recording did not start";
  for (int frame = 0; frame < 10; ++frame) {
    engine.step();
    // The composition is away in front of the recording camera; the interface stays, but for
    // the editing part the recording hides.
    EXPECT_EQ(pixel(10, 10), stage) << "frame " << frame;
    // The stage's colour shows here only when both are gone: Editing, named in Record's
    // hideCanvas, and the composition that lay behind it.
    EXPECT_EQ(pixel(60, 90), stage) << "frame " << frame;
    EXPECT_EQ(pixel(260, 90), panel) << "frame " << frame;
  }
}

}  // namespace
}  // namespace gr
