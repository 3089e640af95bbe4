#include "text/fontSelector.h"

#include <gtest/gtest.h>

#include "platform/java/HostActivity.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/JavaValue.h"
#include "platform/engine/Reflection.h"
#include "platform/java/desktop/DesktopJava.h"
#include "text/TextTestSupport.h"

namespace gr {
namespace {

// The desktop Java side of the test's own, and the per-frame hand-over of activity results as the
// platform installs it.
struct FontPicker : ::testing::Test {
  testing::TextWorld world;
  Engine& engine = world.engine;
  JavaBridge bridge;
  JavaBridge::Installation installed{bridge};
  // Members are built in this order and destroyed in reverse, so the bridge exists before the
  // desktop side that refers to it and outlives it.
  DesktopJava desktop{bridge, DesktopJavaOptions{world.streaming.path()}};
  fontSelector& selector = engine.create_object("Picker").add_component<fontSelector>();

  FontPicker() {
    engine.add_system(SystemPhase::Input, "activity results",
                      [this] { desktop.activity()->deliver_results(bridge); });
  }
  // Keeps only journal lines on the intent, the Uri, the activity start or its result, in call
  // order, so unrelated bridge traffic cannot satisfy a check.
  std::vector<std::string> calls() {
    std::vector<std::string> out;
    for (const auto& line : bridge.journal().call_texts())
      if (line.find("android.content.Intent") != std::string::npos || line.find("startActivity") != std::string::npos ||
          line.find("android.net.Uri") != std::string::npos || line.find("onActivityResult") != std::string::npos)
        out.push_back(line);
    return out;
  }
};

TEST_F(FontPicker, OpenFontStartsAGetContentIntentForAResultWithRequestCodeOne) {
  selector.open_font();
  const std::vector<std::string> c = calls();
  auto has = [&](std::string_view fragment) {
    return std::any_of(c.begin(), c.end(), [&](const std::string& l) { return l.find(fragment) != std::string::npos; });
  };
  EXPECT_TRUE(has("setAction(\"android.intent.action.GET_CONTENT\")"));
  EXPECT_TRUE(has("parse(\"content://media/internal/images/media\")"));
  EXPECT_TRUE(has("putExtra(\"android.intent.extra.STREAM\", <android.net.Uri>)"));
  EXPECT_TRUE(has("setType(\"application/*\")"));
  EXPECT_TRUE(has("startActivityForResult(<android.content.Intent>, 1)"));
  EXPECT_EQ(bridge.live_handles(), 0u) << "every handle of the request is released";
}

TEST_F(FontPicker, EachResultGrowsTheTextboxAndLogsItInALaterFrame) {
  // Queued before the picker opens, so the answer is ready when the request is made.
  desktop.activity()->queue_result({ActivityResult::kOk, "file:///fonts/Amiri.ttf"});
  LogCapture log;
  selector.open_font();
  auto callback = selector.callback();
  ASSERT_TRUE(callback);
  EXPECT_EQ(callback->textbox, "") << "the result arrives in a later frame";
  engine.step();
  EXPECT_EQ(callback->textbox, "onActivityResult: 1");
  // A second result to the same callback (no answer queued: a cancel).
  {
    JavaHandle intent = bridge.new_object("android.content.Intent");
    HostActivity::read(bridge).activity().call("startActivityForResult", {JavaData(intent), 1});
  }
  engine.step();
  // An accepted and a cancelled result add the same text, and the second is appended rather than
  // replacing the first.
  EXPECT_EQ(callback->textbox, "onActivityResult: 1onActivityResult: 1");
  EXPECT_TRUE(log.contains(LogLevel::Info, "onActivityResult: 1onActivityResult: 1"));
}

TEST_F(FontPicker, AFailingBridgeCallEndsOpenFontWithAnError) {
  bridge.fail_on("android.net.Uri", "parse", "java.lang.IllegalArgumentException", "bad uri");
  LogCapture log;
  // Called by its operation name under the engine's guard, so the Java exception ends up as a
  // logged error instead of leaving the test.
  engine.guarded(selector.describe(), [&] { call_operation(selector, "openFont", {}); });
  EXPECT_TRUE(log.contains(LogLevel::Error, "IllegalArgumentException"));
  // Gives a result the chance to arrive; the textbox staying empty shows that none did.
  engine.step();
  EXPECT_EQ(selector.callback()->textbox, "");
  EXPECT_EQ(bridge.live_handles(), 0u);
}

}  // namespace
}  // namespace gr
