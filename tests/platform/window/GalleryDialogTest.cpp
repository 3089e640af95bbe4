/*
 * Runs picks through a GalleryPicker with a GalleryDialog attached, using shell scripts as the
 * chooser program. The program runs beside the engine, and its answer reaches the callback while
 * the engine steps, so the fixture keeps stepping until answered is set and then leaves the path,
 * or nothing, in chosen. Picks queued or set as default on the picker are answered without the
 * dialog. The command lines for zenity and kdialog are also compared directly, with no process.
 */
#include "platform/window/GalleryDialog.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

// PATH holds only a folder of the test's own, with a stand-in "zenity" when a script is given.
struct ChooserOnPath {
  // PATH is replaced rather than extended, so a real zenity or kdialog on the machine can't be
  // found. Scripts must therefore keep to shell built-ins or full paths, such as /bin/sleep.
  ChooserOnPath(const testing::TempFolder& tmp, const std::string& script) {
    std::filesystem::create_directories(tmp / "bin");
    if (!script.empty()) {
      testing::write_file(tmp / "bin" / "zenity", "#!/bin/sh\n" + script + "\n");
      ::chmod((tmp / "bin" / "zenity").c_str(), 0755);
    }
    old_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", (tmp / "bin").c_str(), 1);
  }
  ~ChooserOnPath() { ::setenv("PATH", old_.c_str(), 1); }
  std::string old_;
};

struct GalleryDialogs : ::testing::Test {
  testing::TempFolder tmp;
  Engine engine;
  GalleryPicker picker{engine, tmp.path()};
  bool answered = false;
  std::optional<std::string> chosen;

  // Starts one pick and steps the engine until it is answered, for at most 5000 rounds of 1 ms. It
  // doesn't clear answered, so a test that picks again must do that first, or the loop ends at
  // once with the old answer.
  void pick() {
    const GalleryPermission permission = picker.pick_image(
        [this](std::optional<std::string> path) {
          answered = true;
          chosen = std::move(path);
        },
        "Select your image", "image/*", 1920);
    ASSERT_EQ(permission, GalleryPermission::Granted);
    for (int i = 0; i < 5000 && !answered; ++i) {
      engine.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(answered);
  }
};

TEST_F(GalleryDialogs, TheChosenFileComesBackOnTheMainThreadAndTheDialogShowsTheTitleAndPictures) {
  // The script writes each argument on a line of its own, then "chooses" a file with a space.
  ChooserOnPath path(tmp, "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + (tmp / "args").string() +
                              "\"\necho '/home/me/Pictures/a cat.png'");
  GalleryDialog dialog(picker);
  pick();
  // The space in the name shows that the output line is taken whole, without its newline.
  EXPECT_EQ(chosen, std::optional<std::string>("/home/me/Pictures/a cat.png"));
  EXPECT_EQ(testing::read_file(tmp / "args"),
            "--file-selection\n--title=Select your image\n"
            "--file-filter=Pictures | *.png *.jpg *.jpeg *.PNG *.JPG *.JPEG\n--file-filter=All files | *\n");
}

TEST_F(GalleryDialogs, AClosedDialogIsNoChoice) {
  ChooserOnPath path(tmp, "exit 1");
  GalleryDialog dialog(picker);
  pick();
  EXPECT_FALSE(chosen);
}

TEST_F(GalleryDialogs, WithoutAChooserProgramThePickerClosesWithAWarning) {
  ChooserOnPath path(tmp, "");
  LogCapture log;
  GalleryDialog dialog(picker);
  pick();
  EXPECT_FALSE(chosen);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "no file chooser is installed (zenity or kdialog)"));
}

TEST_F(GalleryDialogs, QueuedAndCommandLinePicksAnswerBeforeTheDialogAndClosingEndsADialogStillOpen) {
  ChooserOnPath path(tmp, "exec /bin/sleep 30");
  const auto began = std::chrono::steady_clock::now();
  {
    GalleryDialog dialog(picker);
    picker.queue_pick("/queued/by/a/test.png");
    pick();
    EXPECT_EQ(chosen, std::optional<std::string>("/queued/by/a/test.png"));
    answered = false;
    picker.set_default_pick("/from/the/command/line.png");
    pick();
    EXPECT_EQ(chosen, std::optional<std::string>("/from/the/command/line.png"));
    // With the queued pick used up and the default cleared, the next pick has to go to the dialog.
    picker.set_default_pick(std::nullopt);
    answered = false;
    picker.pick_image([this](std::optional<std::string> p) { answered = true, chosen = std::move(p); },
                      "Select your image", "image/*", 1920);
    // Gives the program time to start, so that leaving the block closes a dialog that is really
    // running.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    engine.step();
    EXPECT_FALSE(answered);  // still open
  }
  EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(10));
  // The dialog is already gone here; one more step still brings the callback its empty answer, so
  // a caller isn't left waiting.
  engine.step();
  EXPECT_TRUE(answered);
  EXPECT_FALSE(chosen);
  EXPECT_FALSE(picker.has_chooser());
}

TEST(GalleryDialogCommand, KdialogGetsTheTitleAsOneArgumentAndAPictureFilter) {
  const auto argv = GalleryDialog::command_for("kdialog", {"Select your image", "image/*", 1920, GalleryPermission::Granted});
  EXPECT_EQ(argv, (std::vector<std::string>{"kdialog", "--title", "Select your image", "--getopenfilename", ".",
                                            "Pictures (*.png *.jpg *.jpeg *.PNG *.JPG *.JPEG)"}));
  EXPECT_EQ(GalleryDialog::command_for("zenity", {"Pick", "video/*", 0, GalleryPermission::Granted}),
            (std::vector<std::string>{"zenity", "--file-selection", "--title=Pick"}));
}

}  // namespace
}  // namespace gr
