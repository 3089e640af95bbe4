/*
 * Sends content intents through the Java bridge to a FileDialog whose zenity is a small shell
 * script, and checks what comes back in onActivityResult. The fixture joins the bridge, the
 * desktop activity and a proxy that writes down each result. A dialog test puts its script on
 * PATH, makes the dialog and starts an intent; the answer waits as a pending result until
 * deliver_results hands it to the proxy. The last test looks only at the command line and runs no
 * process.
 */
#include "platform/window/FileDialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/java/HostActivity.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/JavaValue.h"
#include "platform/java/desktop/DesktopJava.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

// A stand-in "zenity" first on PATH, so the dialog's process is really run without a display.
struct FakeDialogOnPath {
  explicit FakeDialogOnPath(const testing::TempFolder& tmp, const std::string& script) {
    testing::write_file(tmp / "bin" / "zenity", "#!/bin/sh\n" + script + "\n");
    ::chmod((tmp / "bin" / "zenity").c_str(), 0755);
    // Copied into a string at once, because setenv may invalidate the pointer that getenv
    // returned.
    old_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", ((tmp / "bin").string() + ":" + old_).c_str(), 1);
  }
  ~FakeDialogOnPath() { ::setenv("PATH", old_.c_str(), 1); }
  std::string old_;
};

struct Dialogs : ::testing::Test {
  testing::TempFolder tmp;
  JavaBridge bridge;
  // Members are built in declaration order: desktop needs bridge and tmp, and activity refers into
  // desktop, so these lines can't be reordered.
  DesktopJava desktop{bridge, DesktopJavaOptions{tmp.path()}};
  ActivityStandIn& activity = *desktop.activity();
  std::vector<std::string> seen;
  std::shared_ptr<StandInObject> proxy = std::make_shared<StandInObject>(std::string(java_names::kAndroidActivity));

  Dialogs() {
    proxy->method("onActivityResult", 3, [this](std::span<const JavaData> a) {
      auto intent = std::dynamic_pointer_cast<IntentStandIn>(a[2].as_object());
      // a[1] is the result code and a[2] the intent. Empty data is written as "-", so a cancelled
      // request reads "0 -".
      seen.push_back(std::to_string(a[1].as_int()) + " " + (!intent->data().empty() ? intent->data() : "-"));
      return JavaData();
    });
    bridge.register_proxy(std::string(java_names::kAndroidActivity), proxy);
  }
  void start(const std::string& action) {
    JavaHandle intent = bridge.new_object("android.content.Intent", {action});
    intent.call("setType", {std::string("application/*")});
    HostActivity::read(bridge).activity().call("startActivityForResult", {JavaData(intent), 1});
  }
  void wait_for_answer() {
    // At most 5000 sleeps of 1 ms: a dialog that never answers fails the test after some five
    // seconds instead of hanging it.
    for (int i = 0; i < 5000 && activity.pending_results() == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    activity.deliver_results(bridge);
  }
};

TEST_F(Dialogs, TheChosenFileComesBackAsAFileUriWithResultOk) {
  FakeDialogOnPath fake(tmp, "echo /home/me/fonts/Amiri.ttf");
  FileDialog dialog(activity);
  start("android.intent.action.GET_CONTENT");
  wait_for_answer();
  EXPECT_EQ(seen, std::vector<std::string>{"-1 file:///home/me/fonts/Amiri.ttf"});
}

TEST_F(Dialogs, AClosedDialogAndOtherIntentsAreCancelled) {
  FakeDialogOnPath fake(tmp, "exit 1");
  FileDialog dialog(activity);
  start("android.intent.action.GET_CONTENT");
  wait_for_answer();
  start("android.intent.action.VIEW");
  wait_for_answer();
  EXPECT_EQ(seen, (std::vector<std::string>{"0 -", "0 -"}));
}

TEST_F(Dialogs, ClosingTheWindowEndsADialogStillOpen) {
  // exec puts sleep in the shell's own process, so ending that process leaves no child behind.
  FakeDialogOnPath fake(tmp, "exec sleep 30");
  const auto began = std::chrono::steady_clock::now();
  {
    FileDialog dialog(activity);
    start("android.intent.action.GET_CONTENT");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Well under the script's 30 seconds: the destructor has to end the process, not wait for it.
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
  // The cancelled result outlives the dialog and can still be delivered.
  activity.deliver_results(bridge);
  EXPECT_EQ(seen, std::vector<std::string>{"0 -"});
}

TEST(FileDialogCommand, AsksForFontFilesWhenTheIntentWantsApplicationFiles) {
  const auto argv = FileDialog::command_for("application/*");
  ASSERT_GE(argv.size(), 3u);
  EXPECT_EQ(argv[0], "zenity");
  EXPECT_NE(std::find(argv.begin(), argv.end(), "--file-filter=Fonts | *.ttf *.otf *.ttc *.TTF *.OTF"), argv.end());
}

}  // namespace
}  // namespace gr
