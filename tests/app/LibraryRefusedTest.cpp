// A library of the right soname that lacks a function the app calls (a stub built by the test, in a
// folder the dynamic loader is pointed at): the command that needs it fails with a message naming
// the library, the function and the package to install, exit status 1, and nothing aborts.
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
  };
  const Case cases[] = {
      {STUB_AVCODEC_FOLDER, "record demo.json --storage " + dir.str() + "/storage",
       std::string("cannot load ") + AVCODEC_SONAME + " (needed for MP4 recording and video files): it has no "
       "function avcodec_send_frame (version " + AVCODEC_VERSION + "); install or update the Debian package "},
      {STUB_SDL_FOLDER, "window --dummy-display --frames 2 --storage " + dir.str() + "/storage",
       std::string("cannot load ") + SDL_SONAME + " (needed for the desktop window): it has no function "
       "SDL_InitSubSystem; install or update the Debian package "},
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
    EXPECT_EQ(WEXITSTATUS(status), 1) << text.str();
    EXPECT_NE(text.str().find(c.expected), std::string::npos) << text.str();
    EXPECT_EQ(text.str().find("internal fault"), std::string::npos) << text.str();
  }
}

}  // namespace
