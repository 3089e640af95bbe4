/*
 * Follows text to and from the clipboard. SystemClipboard passes it through a board and the Java
 * bridge to the engine's Clipboard service, EditorBoard works on that service directly, and a
 * backend can stand in for the service's own store. The last tests run the clipboard and link
 * actions inside a state graph.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "OnlineFixture.h"
#include "online/EditorBoard.h"
#include "platform/engine/Log.h"
#include "platform/graph/Board.h"
#include "platform/java/JavaBridge.h"
#include "platform/ui/Clipboard.h"

namespace gr {
namespace {

using Clipboards = testing::OnlineFixture;

TEST_F(Clipboards, TextSetThroughTheJavaBridgeReachesTheSystemClipboardAndReadsBack) {
  LogCapture log;
  SystemClipboard::SetText("abc");
  EXPECT_EQ(SystemClipboard::GetText(), "abc");
  EXPECT_EQ(engine.service<Clipboard>().text(), "abc");
  // "SetText" first, then the board's own line.
  const auto lines = log.texts(LogLevel::Info);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0], "SetText");
  EXPECT_EQ(lines[1], "Set Text At AndroidBoard: abc");
  // The bridge's journal proves the route: the text went through a Java call and was not written
  // straight to the service.
  const auto calls = JavaBridge::current().journal().call_texts();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "org.glyphreel.clipboard.ClipboardBridge.setText(\"abc\")"),
            calls.end());
}

TEST_F(Clipboards, NoBoardKnowsOfInstalledIosApps) {
  Clipboard& copy_buffer = engine.service<Clipboard>();
  EditorBoard editor(copy_buffer);
  for (const char* app : {"", "https://apps.apple.com/app/id1", "org.quillon.reels"}) {
    EXPECT_FALSE(SystemClipboard::IsInstalledIOS(app)) << app;
    EXPECT_FALSE(editor.IsInstalledIOS(app)) << app;
  }
}

TEST_F(Clipboards, TheEditorBoardUsesTheEnginesCopyBuffer) {
  Clipboard& copy_buffer = engine.service<Clipboard>();
  EditorBoard editor(copy_buffer);
  editor.SetText("link");
  EXPECT_EQ(copy_buffer.text(), "link");
  copy_buffer.set_text("other");
  // The text was changed behind the editor board's back, so GetText() reads the shared buffer and
  // not a copy of its own.
  EXPECT_EQ(editor.GetText(), "other");
}

TEST_F(Clipboards, ABackendTakesOverUntilTheClipboardGoesBackInProcess) {
  Clipboard& clipboard = engine.service<Clipboard>();
  clipboard.set_text("kept");
  std::string desktop = "desktop";
  // Both functions refer to the local `desktop`, so the backend must be dropped before that string
  // goes out of scope.
  clipboard.use_backend({[&](const std::string& t) { desktop = t; }, [&] { return desktop; }});
  SystemClipboard::SetText("via window");
  EXPECT_EQ(desktop, "via window");
  clipboard.use_in_process();
  // What was set while the backend was active went only to the backend; the in-process text is
  // still the earlier one.
  EXPECT_EQ(clipboard.text(), "kept");
}

TEST_F(Clipboards, CopyClipboardPutsTheVariableOnTheClipboardAndFinishes) {
  // Zero frames are run, so the Copy state has not yet acted and the variable can be filled first.
  StateGraph& graph = run_graph(R"({
      "variables": {"link": "string"},
      "states": [{"name": "Copy", "actions": [{"type": "CopyClipboard", "textCopy": {"var": "link"}}],
                  "transitions": {"FINISHED": "Done"}}, {"name": "Done"}]})", 0);
  graph.variables().find("link")->set(Value(std::string("https://i.example/abc.gif")));
  engine.run(2);
  EXPECT_EQ(graph.current_state(), "Done");
  EXPECT_EQ(SystemClipboard::GetText(), "https://i.example/abc.gif");
}

TEST_F(Clipboards, GetLinkGifFinishesAtOnce) {
  StateGraph& graph = run_graph(R"({"states": [{"name": "Link", "actions": [{"type": "GetLinkGif"}],
      "transitions": {"FINISHED": "Done"}}, {"name": "Done"}]})", 2);
  EXPECT_EQ(graph.current_state(), "Done");
}

}  // namespace
}  // namespace gr
