// A library of the right soname that lacks a function the app calls (a stub built by the test, in a
// folder the dynamic loader is pointed at): the feature that needs it fails with a message naming
// the library, the function and the package to install; a command that cannot do without it exits
// 1, and nothing aborts.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempFolder.h"

namespace {

TEST(LibraryRefused, ACommandNeedingALibraryThatLacksAFunctionFailsNamingIt) {
  gr::testing::TempFolder dir;
  struct Case {
    const char* folder;
    std::string args;
    std::string expected;
    int status = 1;
  };
  // A storage folder of each case's own: what one run leaves there is not the next run's start.
  auto storage = [&](const char* name) { return " --storage " + dir.str() + "/" + name; };
  const Case cases[] = {
      {STUB_AVCODEC_FOLDER, "record demo.json" + storage("avcodec"),
       std::string("cannot load ") + AVCODEC_SONAME + " (needed for MP4 recording and video files): it has no "
       "function avcodec_send_frame (version " + AVCODEC_VERSION + "); install or update the Debian package "},
      {STUB_SDL_FOLDER, "window --dummy-display --frames 2" + storage("sdl"),
       std::string("cannot load ") + SDL_SONAME + " (needed for the desktop window): it has no function "
       "SDL_InitSubSystem; install or update the Debian package "},
      // The recorder loads libyuv before the first frame is converted.
      {STUB_YUV_FOLDER, "record demo.json" + storage("yuv"),
       std::string("the MP4 recorder could not start: Mp4Recorder: cannot load ") + YUV_SONAME +
           " (needed for MP4 recording): it has no function ABGRToI420; install or update the Debian package "},
      // A font is refused, naming it; the scene that needs it is refused with it.
      {STUB_FREETYPE_FOLDER, "run text-shaping.json --frames 1" + storage("freetype"),
       std::string("cannot load ") + FREETYPE_SONAME + " (needed for drawing text): it has no function "
       "FT_Init_FreeType; install or update the Debian package "},
      // The stored settings cannot open: the session cannot start.
      {STUB_SQLITE_FOLDER, "run demo.json --frames 1" + storage("sqlite"),
       "glyphreel run: cannot open stored settings " + dir.str() + "/sqlite/Android/data/org.quillon.reels/files/"
       "stored-settings.sqlite3: cannot load " + SQLITE_SONAME + " (needed for stored settings and the media index): "
       "it has no function sqlite3_step; install or update the Debian package "},
      // Every web request fails saying why; the library check goes on trying, the run is not a failure.
      {STUB_CURL_FOLDER, "run startup.json --frames 120 --verbose" + storage("curl"),
       std::string("the download failed (web requests unavailable: cannot load ") + CURL_SONAME +
           " (needed for web requests): it has no function curl_multi_wakeup (version " + CURL_VERSION +
           "); install or update the Debian package ",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::string err = dir.str() + "/err.txt";
    const std::string command = std::string("LD_LIBRARY_PATH=") + c.folder + " " + GLYPHREEL_BINARY + " " + c.args +
                                " >/dev/null 2>" + err;
    const int status = std::system(command.c_str());
    std::stringstream text;
    text << std::ifstream(err).rdbuf();
    ASSERT_TRUE(WIFEXITED(status)) << text.str();
    EXPECT_EQ(WEXITSTATUS(status), c.status) << text.str();
    EXPECT_NE(text.str().find(c.expected), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("internal fault"), std::string::npos) << text.str();
  }
}

}  // namespace
