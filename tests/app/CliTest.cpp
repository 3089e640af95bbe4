/*
 * Drives the command line from its arguments to its effects and checks the exit status, stdout,
 * stderr and the files on disk. Most tests go through the cli helper; those that need a process of
 * their own start the built binary with std::system or fork and call run_cli in the child, handing
 * its stderr back through a file. Nearly all of them work in a TempFolder with the storage folder
 * inside it, so one test's stored state does not reach another. Two tests change the environment
 * of the test process itself, so their clean-up matters to the tests that run after them.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/Cli.h"
#include "platform/engine/CpuPath.h"
#include "platform/engine/PublishFile.h"
#include "platform/engine/Log.h"
#include "support/CliRun.h"
#include "support/TempFolder.h"

namespace gr::app {
namespace {

using gr::testing::cli;
using gr::testing::CliRun;
using gr::testing::last_line;

// Writes text to a file in dir, replacing one of that name, and returns its path in the form an
// argument list takes. The unnamed stream is closed at the end of its statement, so the file is
// complete before the caller starts a command that reads it.
std::string write_scene(const gr::testing::TempFolder& dir, const std::string& name, const std::string& text) {
  const auto path = dir.path() / name;
  std::ofstream(path) << text;
  return path.string();
}

// Usage errors have an exit status of their own, kExitUsage, apart from the kExitFailure of a
// command that was understood but could not do its work.
TEST(Cli, HelpVersionAndBadUsageHaveTheirExitStatus) {
  EXPECT_EQ(cli({"--help"}).status, kExitOk);
  EXPECT_NE(cli({"--help"}).out.find("record [SCENE]"), std::string::npos);
  // rfind with position 0 can match only at the very start, so a result of 0 means "begins with".
  // The tests below use the same idiom for messages.
  EXPECT_EQ(cli({"--version"}).out.rfind("glyphreel ", 0), 0u);
  // The number cases probe different ways to be wrong: no number at all, zero, too large, and nan,
  // which compares false with every bound and so slips past a check that only asks whether a value
  // is too small or too large.
  const std::vector<std::vector<std::string>> usage = {
      {"fly"}, {"run"}, {"run", "a.json", "--frames", "x"}, {"record", "--max-seconds", "0"},
      {"record", "--max-seconds", "1e300"}, {"record", "--max-seconds", "nan"},
      {"record", "--wobble"}, {"run", "a.json", "b.json"}, {"run", "a.json", "--storage", ""},
      {"record", "--best"}, {"record", "--square", "--story"}};
  for (const auto& args : usage) EXPECT_EQ(cli(args).status, kExitUsage) << (args.empty() ? "" : args[0]);
}

// The message must lead to the fault: the file's name, then the path to the value inside the JSON,
// where /objects/0/scale is the scale of the first object. A file that does not exist gets its
// name and a reason too.
TEST(Cli, RunRefusesABadSceneWithItsNameAndThePlace) {
  gr::testing::TempFolder dir;
  const auto scene = write_scene(dir, "bad.json", R"({"objects": [{"name": "A", "scale": "big"}]})");
  const CliRun r = cli({"run", scene, "--storage", dir.str() + "/storage"});
  EXPECT_EQ(r.status, kExitFailure);
  EXPECT_NE(r.err.find("bad.json: /objects/0/scale: expected a vector3"), std::string::npos) << r.err;
  const CliRun missing = cli({"run", dir.str() + "/none.json", "--storage", dir.str() + "/storage"});
  EXPECT_EQ(missing.status, kExitFailure);
  EXPECT_NE(missing.err.find("none.json: cannot open the scene file"), std::string::npos) << missing.err;
}

// `run /dev/zero` read for ever, and a huge file was read whole before it was parsed.
TEST(Cli, RunRefusesWhatIsNotASceneFileBeforeReadingIt) {
  gr::testing::TempFolder dir;
  const auto huge = dir / "huge.json";
  std::ofstream(huge).close();
  // 64u << 20 is 67108864, the byte count that the last case below expects to read in the message.
  std::filesystem::resize_file(huge, 64u << 20);  // sparse: nothing is written
  struct Case {
    std::string scene, expect;
  };
  // The two devices never reach an end of file, so a command that tried to read them whole would
  // hang instead of failing. The folder and the oversized file each need their own reason in the
  // message.
  const Case cases[] = {
      {"/dev/zero", "/dev/zero: a device, not a scene file"},
      {"/dev/urandom", "/dev/urandom: a device, not a scene file"},
      {dir.str(), dir.str() + ": a folder, not a scene file"},
      {huge.string(), huge.string() + ": the scene file is 67108864 bytes, over the limit of 8 MB"},
  };
  for (const Case& c : cases) {
    const CliRun r = cli({"run", c.scene, "--storage", dir.str() + "/storage"});
    EXPECT_EQ(r.status, kExitFailure);
    EXPECT_NE(r.err.find(c.expect), std::string::npos) << r.err;
  }
}

// A scene can load and play its frames and still have gone wrong: the error here is logged by an
// action while the scene runs, and it must turn the exit status into a failure.
TEST(Cli, RunFailsWhenTheSceneLoggedAnError) {
  LogCapture quiet;
  gr::testing::TempFolder dir;
  const auto scene = write_scene(dir, "broken.json", R"({
    "board": {"pp": "string", "square": "bool", "screen": "float", "gif": "bool"},
    "objects": [
      {"name": "Camera", "components": [{"type": "Camera"}, {"type": "Record"}]},
      {"name": "Flow", "components": [{"type": "StateGraph", "graph": {"events": ["t", "ok"], "states": [
        {"name": "Go", "actions": [{"type": "CallOperation", "target": {"ref": "Camera"}, "component": "Record",
          "operation": "getCap", "arguments": ["Intro", false]}]}]}}]}]})");
  // The expected count of 1 covers all three frames, so the failed action may not log its error
  // again on each frame.
  const CliRun r = cli({"run", scene, "--frames", "3", "--storage", dir.str() + "/storage"});
  EXPECT_EQ(r.status, kExitFailure);
  EXPECT_NE(r.err.find("the scene logged 1 error(s); the first: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("reference is not set"), std::string::npos) << r.err;
}

// The parser's message quoted the scene's bytes as they were, raw bytes and escapes included.
TEST(Cli, BytesFromTheSceneAreEscapedInMessages) {
  gr::testing::TempFolder dir;
  // An ordinary literal, not a raw one, so that the escapes become real bytes. 0xFF can't occur in
  // UTF-8, which makes the parser stop there, and 0x1B followed by [2J is the terminal sequence
  // that clears the screen.
  const auto scene = write_scene(dir, "bytes.json", "{\"objects\": [{\"name\": \"A\xFF\x1B[2J\"}]}");
  const CliRun r = cli({"run", scene, "--storage", dir.str() + "/storage"});
  EXPECT_EQ(r.status, kExitFailure);
  EXPECT_NE(r.err.find("bytes.json: line 1, column"), std::string::npos) << r.err;
  // The byte must show up as the four characters \xff, while the two checks below make sure that
  // neither raw byte reaches the terminal.
  EXPECT_NE(r.err.find("\\xff"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\xFF'), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x1B'), std::string::npos) << r.err;
}

// Lines printed on stdout reach it only when the buffers are flushed at exit: a full disk there
// used to go unnoticed, exit status 0 and the recording's path lost.
TEST(Cli, AFailedWriteToStandardOutputIsAFailure) {
  gr::testing::TempFolder dir;
  const std::string storage = dir.str() + "/storage";
  const std::string frames = dir.str() + "/frames.rgba";
  // Two frames of 4 by 4 pixels with 4 bytes each, 128 bytes in all, to match the --size 4x4 given
  // below.
  std::ofstream(frames, std::ios::binary) << std::string(4 * 4 * 4 * 2, '\x40');
  // /dev/full accepts being opened but fails each write with ENOSPC, and "No space left on device"
  // is the system's text for that error.
  const std::string stdout_lost = "could not write the output to stdout: No space left on device";
  // Each command writes something different to stdout. With "-" as the target the GIF itself goes
  // there, so the failure comes up while saving it and carries that message rather than the
  // general one about lost output.
  const std::pair<std::string, std::string> cases[] = {
      {"--version", stdout_lost},
      {"run demo.json --frames 2 --snapshot " + dir.str() + "/shot.png --storage " + storage, stdout_lost},
      {"encode-gif --size 4x4 " + frames + " " + dir.str() + "/out.gif", stdout_lost},
      {"encode-gif --size 4x4 " + frames + " -", "Could not save -: Could not flush the gif: No space left on device"},
      {"record --gif demo.json --storage " + storage, stdout_lost},
  };
  for (const auto& [args, expected] : cases) {
    const std::string err = dir.str() + "/err.txt";
    // The shell does the redirection and splits args at its spaces, which is why each case is a
    // single string. Stderr goes to a file because std::system hands back nothing but a status.
    const std::string command = std::string(GLYPHREEL_BINARY) + " " + args + " >/dev/full 2>" + err;
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not an exit code: WIFEXITED has to hold before
    // WEXITSTATUS means anything.
    ASSERT_TRUE(WIFEXITED(status)) << args;
    EXPECT_EQ(WEXITSTATUS(status), kExitFailure) << args;
    std::stringstream text;
    text << std::ifstream(err).rdbuf();
    EXPECT_NE(text.str().find(expected), std::string::npos) << args << ": " << text.str();
  }
}

// GLYPHREEL_CPU_PATH caps the per-processor path; one the processor lacks, or a name that is no
// path, ends the run at once with exit status 2 and the reason, before the command does anything.
TEST(Cli, ACpuPathTheProcessorLacksIsRefusedBeforeAnyWork) {
  gr::testing::TempFolder dir;
  const std::string frames = dir.str() + "/frames.rgba";
  std::ofstream(frames, std::ios::binary) << std::string(4 * 4 * 4 * 2, '\x40');
  // The unknown name is refused on every machine. The loop below adds the real paths that this
  // processor lacks, so the number of cases depends on where the test runs, down to this single
  // one on a processor with AVX-512.
  std::vector<std::pair<std::string, std::string>> refused = {
      {"sse4", "GLYPHREEL_CPU_PATH is 'sse4', which is no path; use avx512, avx2 or baseline"}};
  for (gr::CpuPath path : {gr::CpuPath::Avx2, gr::CpuPath::Avx512})
    if (!gr::cpu_has_path(path))
      refused.push_back({gr::cpu_path_name(path), std::string("GLYPHREEL_CPU_PATH=") + gr::cpu_path_name(path) +
                                                     " asks for a path that this processor"});
  for (const auto& [value, expected] : refused) {
    // The output is named after the tried value, so a file from another case can't be taken for
    // this one's, and its absence shows that no work was done.
    const std::string out = dir.str() + "/" + value + ".gif";
    const std::string err = dir.str() + "/err.txt";
    const std::string command = "GLYPHREEL_CPU_PATH=" + value + " " + std::string(GLYPHREEL_BINARY) +
                                " encode-gif --size 4x4 " + frames + " " + out + " 2>" + err;
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << value;
    EXPECT_EQ(WEXITSTATUS(status), kExitUsage) << value;
    std::stringstream text;
    text << std::ifstream(err).rdbuf();
    EXPECT_NE(text.str().find(expected), std::string::npos) << value << ": " << text.str();
    EXPECT_FALSE(std::filesystem::exists(out)) << value;
  }
  // Every path the processor has is taken, and writes the same GIF.
  std::string first;
  // The first path's GIF becomes the reference and each later one must match it byte for byte: the
  // faster paths may change the speed, not the pixels.
  for (gr::CpuPath path : gr::cpu_paths()) {
    const std::string out = dir.str() + "/" + gr::cpu_path_name(path) + ".gif";
    const std::string command = std::string("GLYPHREEL_CPU_PATH=") + gr::cpu_path_name(path) + " " +
                                std::string(GLYPHREEL_BINARY) + " encode-gif --size 4x4 " + frames + " " + out +
                                " >/dev/null";
    // A wait status of 0 already means a normal exit with code 0, so the macros are not needed
    // here.
    ASSERT_EQ(std::system(command.c_str()), 0) << gr::cpu_path_name(path);
    std::stringstream bytes;
    bytes << std::ifstream(out, std::ios::binary).rdbuf();
    if (first.empty()) first = bytes.str();
    EXPECT_EQ(bytes.str(), first) << gr::cpu_path_name(path);
  }
}

// Runs the same scene twice on one storage folder: the first start must fetch the archive into the
// app's data folder, the second must rely on what the first one stored.
TEST(Cli, TheStartupSceneFetchesTheShippedLibraryArchiveOnceAndRunsCleanly) {
  gr::testing::TempFolder dir;
  const std::string storage = dir.str() + "/storage";
  const CliRun first = cli({"run", "startup", "--frames", "90", "--storage", storage});
  ASSERT_EQ(first.status, kExitOk) << first.err;
  const auto archive = std::filesystem::path(storage) / "Android/data/org.quillon.reels/files/tonepatch-release.aar";
  const auto shipped = std::filesystem::path(GLYPHREEL_SOURCE_DIR) / "assets/library/apps/public/lib/tonepatch-release.aar";
  // Must hold first, since file_size without an error_code throws when the file does not exist.
  ASSERT_TRUE(std::filesystem::exists(archive));
  EXPECT_EQ(std::filesystem::file_size(archive), std::filesystem::file_size(shipped));
  // The second start finds "lib" stored and goes straight to the splash.
  std::filesystem::remove(archive);
  // Deleting the archive turns it into a probe: if this run fetched it again, the file would be
  // back at the check below.
  const CliRun second = cli({"run", "startup", "--frames", "10", "--storage", storage});
  ASSERT_EQ(second.status, kExitOk) << second.err;
  EXPECT_FALSE(std::filesystem::exists(archive));
}

// Settings are read from a file, so the help text is where a user can learn their names.
TEST(Cli, HelpNamesTheSettings) {
  const std::string help = cli({"--help"}).out;
  for (const char* key : {"library_base_url", "library_sha256", "opener", "storage"})
    EXPECT_NE(help.find(key), std::string::npos) << key;
}

// What the session needs from outside before any scene runs (the settings file, each setting, the
// storage folder, the stored settings): a refusal is the command's failure, exit 1, naming it.
TEST(Cli, ACommandWhoseSessionCannotStartFailsNamingWhy) {
  gr::testing::TempFolder dir;
  const std::string storage = dir.str() + "/storage";
  const std::filesystem::path config = dir.path() / "config";
  std::filesystem::create_directories(config / "glyphreel");
  const std::string settings = (config / "glyphreel" / "settings.json").string();
  // Where the stored settings live below the storage root; the last case puts an obstacle there.
  const std::string data = storage + "/Android/data/org.quillon.reels/files";
  std::ofstream(dir.path() / "a-file") << "not a folder";
  struct Case {
    const char* settings;  // the settings file's text
    std::vector<std::string> args;
    std::string expected;
    // Set for the last case only. SQLite can't open a folder as a database, which makes the store
    // fail while everything before it succeeds.
    bool store_is_a_folder = false;  // a folder where the stored settings' file belongs
  };
  // The cases follow the start of a session. In the first one the text {"storage": and its space
  // are 12 bytes, so the JSON breaks off at byte 13, one past the end. The second case passes no
  // --storage, which leaves the setting in the file as the one to judge. The last expected text
  // ends after a colon, as the database's own reason follows it.
  const Case cases[] = {
      {R"({"storage": )", {"run", "demo.json", "--storage", storage},
       "glyphreel run: settings file " + settings + " is not valid JSON (at byte 13)\n"},
      {R"({"storage": 5})", {"record", "demo.json"},
       "glyphreel record: settings file " + settings + ": \"storage\" must be a string (the storage folder), not a number\n"},
      {R"({"streaming_assets": ""})", {"make", "Hi", "--gif", "--storage", storage},
       "glyphreel make: setting \"streaming_assets\" is empty; set it to a folder or remove it\n"},
      {R"({"ads_fill": "sometimes"})", {"run", "demo.json", "--storage", storage},
       "glyphreel run: setting ads_fill: expected \"fill\" or \"no_fill\"\n"},
      {"{}", {"run", "demo.json", "--storage", dir.str() + "/a-file"},
       "glyphreel run: storage root " + dir.str() + "/a-file is not a folder: pick another with --storage DIR\n"},
      {"{}", {"window", "demo.json", "--storage", storage},
       "glyphreel window: cannot open stored settings " + data + "/stored-settings.sqlite3: ", true},
  };
  // The value is copied because a later setenv may invalidate the pointer from getenv. The pointer
  // itself is kept to tell a variable that was not set from one that was set to nothing.
  const char* old_config = std::getenv("XDG_CONFIG_HOME");
  const std::string kept_config = old_config ? old_config : "";
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " with " + c.settings);
    // Opening the stream truncates the file, so each case replaces the settings of the one before.
    std::ofstream(settings) << c.settings;
    // Gives the file mode 0600 whatever the umask of the test run would have left.
    std::filesystem::permissions(settings, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Each case starts without a storage folder. This has to come before the next line, which
    // builds the obstacle inside it.
    std::filesystem::remove_all(storage);
    if (c.store_is_a_folder) std::filesystem::create_directories(data + "/stored-settings.sqlite3");
    const CliRun r = cli(c.args);
    EXPECT_EQ(r.status, kExitFailure) << r.err;
    // The message must open stderr, with nothing logged ahead of it.
    EXPECT_EQ(r.err.rfind(c.expected, 0), 0u) << r.err;
  }
  // The loop uses EXPECT rather than ASSERT, so a failing case still gets here and later tests see
  // the environment they started with.
  if (old_config) ::setenv("XDG_CONFIG_HOME", kept_config.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
}

// A shell can stand in a folder that has since been removed: a relative path given there has no
// meaning, and the command says which one, instead of the file system's own complaint.
TEST(Cli, ARelativePathWhenTheWorkingFolderIsGoneIsRefusedNamingIt) {
  gr::testing::TempFolder dir;
  const std::string gone = dir.str() + "/gone";
  const std::string storage = dir.str() + "/storage";
  // The second case gives an absolute storage path, so that the relative --pick is the argument
  // left to refuse.
  const struct {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{"run", "demo.json", "--frames", "1", "--storage", "st"}, "glyphreel run: --storage st: a path relative to the working folder"},
      {{"run", "demo.json", "--frames", "1", "--storage", storage, "--pick", "cat.png"},
       "glyphreel run: --pick cat.png: a path relative to the working folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    // Made anew on each turn, since the child of the previous turn removed it.
    std::filesystem::create_directories(gone);
    const std::filesystem::path err_file = dir.path() / "err.txt";
    // The working folder belongs to the whole process, so it is changed in a child and the test
    // process keeps its own.
    const pid_t child = ::fork();
    if (child == 0) {
      // Linux lets a process remove the empty folder it stands in. Status 99 tells a failed set-up
      // from the failure that the command is expected to return.
      if (::chdir(gone.c_str()) != 0 || ::rmdir(gone.c_str()) != 0) ::_exit(99);
      std::ostringstream out, err;
      const int status = run_cli(c.args, {out, err});
      // The child hands its text over in a file that is closed before _exit, which flushes no
      // streams. _exit also skips destructors, so the child's copy of dir does not delete the
      // folder that the parent still needs.
      std::ofstream(err_file) << err.str();
      ::_exit(status);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), kExitFailure);
    std::ifstream in(err_file);
    const std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(err.rfind(c.expected, 0), 0u) << err;
  }
}

// The printed path must be the last line of stdout, so that a script can pick it up.
TEST(Cli, RunWritesASnapshot) {
  gr::testing::TempFolder dir;
  const auto png = dir.str() + "/shot.png";
  const CliRun r = cli({"run", "demo.json", "--frames", "2", "--snapshot", png, "--storage", dir.str() + "/storage"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_EQ(last_line(r.out), png);
  std::ifstream in(png, std::ios::binary);
  // A PNG starts with the byte 0x89 and then the letters PNG, hence the comparison from magic + 1.
  // The zeros make a short or empty file fail the check instead of leaving it to chance.
  char magic[4] = {};
  in.read(magic, 4);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

TEST(Cli, AScriptedInputThatIsNoScriptIsRefusedBeforeTheSceneRuns) {
  gr::testing::TempFolder dir;
  // One number where a point needs two, in the first event of the list, which the message counts
  // as event 0.
  const auto input = write_scene(dir, "taps.json", R"([{"frame": 1, "press": [10]}])");
  // All three commands that play a scene take --input and must refuse the script with the same
  // message.
  for (const char* command : {"run", "record", "window"}) {
    const CliRun r = cli({command, "canvas-edit.json", "--input", input, "--storage", dir.str() + "/storage"});
    EXPECT_EQ(r.status, kExitFailure) << command;
    EXPECT_NE(r.err.find("taps.json: event 0: \"press\" wants a screen point [x, y]"), std::string::npos) << r.err;
  }
  const CliRun missing = cli({"run", "canvas-edit.json", "--input", dir.str() + "/none.json"});
  EXPECT_EQ(missing.status, kExitFailure);
  EXPECT_NE(missing.err.find("none.json"), std::string::npos) << missing.err;
  // Leaving out the value is a mistake in the command line and so a usage error, unlike a named
  // file that turns out to be bad.
  EXPECT_EQ(cli({"run", "canvas-edit.json", "--input"}).status, kExitUsage);
}

TEST(Cli, PickNamesTheFileTheGalleryPickerChooses) {
  gr::testing::TempFolder dir;
  const auto scene = write_scene(dir, "pick.json", R"({"objects": [{"name": "G", "components": [{"type": "StateGraph",
      "graph": {"events": ["ok"], "variables": {"picture": "texture"},
                "states": [{"name": "Pick", "actions": [{"type": "GetImageFromGallery",
                             "LoadedTexture": {"var": "picture"}, "loaded": "ok"}]}]}}]}]})");
  // The name says PNG but the content is plain text, so the picture has to be judged by its bytes
  // and not by its extension.
  const auto notes = write_scene(dir, "notes.png", "not a picture at all");
  // The picker runs as an action of the scene, so the refusal comes while frames are played; 300
  // of them give the load time to finish.
  const CliRun r = cli({"run", scene, "--frames", "300", "--pick", notes, "--storage", dir.str() + "/storage"});
  EXPECT_EQ(r.status, kExitFailure);
  EXPECT_NE(r.err.find("GetImageFromGallery cannot load the picked picture: " + notes + ": not a PNG or JPEG picture"), std::string::npos)
      << r.err;
  EXPECT_EQ(cli({"run", scene, "--pick"}).status, kExitUsage);
  EXPECT_EQ(cli({"run", scene, "--pick", ""}).status, kExitUsage);
}

// The count on stderr shows that the window loop ended by itself after the frames asked for.
TEST(Cli, WindowShowsTheSceneForTheFramesAsked) {
  gr::testing::TempFolder dir;
  const CliRun r = cli({"window", "demo-composition.json", "--frames", "3", "--storage", dir.str() + "/storage",
                        "--dummy-display"});  // no display in tests
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_NE(r.err.find("showed 3 frame(s)"), std::string::npos) << r.err;
}

// The window used to open on SDL's dummy driver when asked by the environment, and ran unseen.
TEST(Cli, WindowWithoutADisplayFailsSayingSo) {
  gr::testing::TempFolder dir;
  const char* display = std::getenv("DISPLAY");
  // Copied before the unsetenv below, which may invalidate the pointer from getenv.
  const std::string saved_display = display ? display : "";
  ::unsetenv("DISPLAY");
  struct Case {
    const char* driver;
    const char* message;
  };
  // SDL's dummy and offscreen drivers open without any display, so they have to be refused by
  // name. The x11 driver fails by itself once DISPLAY is gone, and SDL's own reason then follows
  // in the message.
  for (const Case& c : {Case{"dummy", "SDL's video driver is \"dummy\", which shows nothing"},
                        Case{"offscreen", "SDL's video driver is \"offscreen\", which shows nothing"},
                        Case{"x11", "no display to show the window on (SDL: "}}) {
    ::setenv("SDL_VIDEODRIVER", c.driver, 1);
    const CliRun r = cli({"window", "demo-composition.json", "--frames", "3", "--storage", dir.str() + "/storage"});
    EXPECT_EQ(r.status, kExitFailure) << c.driver;
    EXPECT_NE(r.err.find("glyphreel window: no display to show the window on"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // No frame count may be reported, since no frame was shown to anybody.
    EXPECT_EQ(r.err.find("showed"), std::string::npos) << r.err;
  }
  ::unsetenv("SDL_VIDEODRIVER");
  if (!saved_display.empty()) ::setenv("DISPLAY", saved_display.c_str(), 1);
}

// A limit too large for the frame bound used to end the run at once, reporting a negative limit.
TEST(Cli, RecordKeepsToATimeLimitAsGiven) {
  LogCapture quiet;
  gr::testing::TempFolder dir;
  // An object without components never starts a recording, so the time limit is what ends the run.
  const auto idle = write_scene(dir, "idle.json", R"({"objects": [{"name": "Nothing"}]})");
  const CliRun r = cli({"record", idle, "--max-seconds", "0.5", "--storage", dir.str() + "/storage"});
  EXPECT_EQ(r.status, kExitFailure);
  // The limit is repeated as given, 0.5 and not rounded to whole seconds.
  EXPECT_NE(r.err.find("did not finish a recording within 0.5 s of engine time"), std::string::npos) << r.err;
  const CliRun huge = cli({"record", idle, "--max-seconds", "1e300"});
  EXPECT_EQ(huge.status, kExitUsage);
  // The bound of 86400 seconds is one day. The refused text is quoted as it was typed.
  EXPECT_NE(huge.err.find("at most 86400, got '1e300'"), std::string::npos) << huge.err;
}

TEST(Cli, RecordFailsClearlyWhenTheSceneNeverFinishesOrLacksWhatRecordNeeds) {
  LogCapture quiet;  // keep expected error lines off the console noise of the test run
  gr::testing::TempFolder dir;
  const auto idle = write_scene(dir, "idle.json", R"({"objects": [{"name": "Nothing"}]})");
  const CliRun r = cli({"record", idle, "--max-seconds", "2", "--storage", dir.str() + "/storage"});
  EXPECT_EQ(r.status, kExitFailure);
  EXPECT_NE(r.err.find("did not finish a recording within 2 s of engine time"), std::string::npos) << r.err;

  // The same faulty action as in the test of run above, but here the logged error must stop the
  // recording, and the message says so instead of giving a count of errors.
  const auto bare = write_scene(dir, "bare.json", R"({
    "board": {"pp": "string", "square": "bool", "screen": "float", "gif": "bool"},
    "objects": [
      {"name": "Camera", "components": [{"type": "Camera"}, {"type": "Record"}]},
      {"name": "Flow", "components": [{"type": "StateGraph", "graph": {"events": ["t", "ok"], "states": [
        {"name": "Go", "actions": [{"type": "CallOperation", "target": {"ref": "Camera"}, "component": "Record",
          "operation": "getCap", "arguments": ["Intro", false]}]}]}}]}]})");
  const CliRun b = cli({"record", bare, "--storage", dir.str() + "/storage"});
  EXPECT_EQ(b.status, kExitFailure);
  EXPECT_NE(b.err.find("the recording stopped:"), std::string::npos) << b.err;
  EXPECT_NE(b.err.find("reference is not set"), std::string::npos) << b.err;
}

// --max-seconds bounds the scene's own time (the demo's capture stops at about 6.2 s); the save
// after it (48 frames read back one a frame, then encoded) used to count against it too, so the
// run failed, or not, by the machine's speed while the complete GIF stood in the work folder.
TEST(Cli, RecordTimeLimitBoundsTheSceneNotTheSave) {
  gr::testing::TempFolder dir;
  // 6.5 lies just past the end of the capture, so a limit that counted the save as well would
  // leave it only about 0.3 s.
  const CliRun r = cli({"record", "demo.json", "--gif", "--max-seconds", "6.5", "--storage", dir.str() + "/storage"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  EXPECT_TRUE(std::filesystem::exists(last_line(r.out))) << r.out;
}

// A name at the file-name limit (255 bytes) used to fail: the temporary beside it was longer.
TEST(Cli, TargetsNamedAtTheFileNameLimitAreWritten) {
  gr::testing::TempFolder dir;
  // 251 letters and the 4 characters of the extension make 255 bytes, right at the limit. The
  // snapshot's name below is built the same way, because each command writes its own target.
  const std::string copy = dir.str() + "/" + std::string(251, 'g') + ".gif";
  const std::string shot = dir.str() + "/" + std::string(251, 's') + ".png";
  const CliRun r = cli({"record", "demo.json", "--gif", "--storage", dir.str() + "/storage", "-o", copy});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  // Equal sizes show that the copy under the long name is as complete as the recording in the
  // storage folder.
  EXPECT_EQ(std::filesystem::file_size(copy), std::filesystem::file_size(last_line(r.out)));
  const CliRun s = cli({"run", "demo.json", "--frames", "1", "--snapshot", shot, "--storage", dir.str() + "/storage"});
  ASSERT_EQ(s.status, kExitOk) << s.err;
  EXPECT_TRUE(std::filesystem::exists(shot));
}

// A GIF's folder that cannot be written used to be found only after the whole clip was recorded.
TEST(Cli, RecordGifChecksItsFolderBeforeRecording) {
  LogCapture quiet;
  gr::testing::TempFolder dir;
  const std::string storage = dir.str() + "/storage";
  std::filesystem::create_directories(storage);
  // A regular file takes the name that the work folder needs, so creating the folder fails even
  // for a user whom permissions would not stop.
  std::ofstream(storage + "/Glyphreel") << "a file where the work folder belongs";
  const CliRun r = cli({"record", "demo.json", "--gif", "--storage", storage});
  EXPECT_EQ(r.status, kExitFailure);
  EXPECT_NE(r.err.find("the recording stopped: "), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("cannot save the GIF in " + storage + "/Glyphreel"), std::string::npos) << r.err;
}

TEST(Cli, RecordPrintsThePathLastAndCopiesWithDashO) {
  gr::testing::TempFolder dir;
  const std::string copy = dir.str() + "/clip.gif";
  const CliRun r = cli({"record", "demo.json", "--gif", "--storage", dir.str() + "/storage", "-o", copy});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  // The last line names the recording in the storage folder, not the copy made by -o.
  const std::string path = last_line(r.out);
  // The twelve digits are the date and time, two digits each from the year to the second.
  EXPECT_TRUE(std::regex_match(path, std::regex(".*/storage/Glyphreel/GifCapture-[0-9]{12}\\.gif"))) << path;
  ASSERT_TRUE(std::filesystem::exists(copy));
  EXPECT_EQ(std::filesystem::file_size(copy), std::filesystem::file_size(path));
}

// A target named by --snapshot or -o that is not a regular file, or that lies inside the app's
// data folder (directly or through a link), is refused before anything runs and left as it was.
TEST(Cli, SnapshotAndCopyTargetsThatAreNotPlainFilesOrInTheDataFolderAreRefused) {
  gr::testing::TempFolder dir;
  const std::string storage = dir.str() + "/storage";
  const std::filesystem::path data = std::filesystem::path(storage) / "Android/data/org.quillon.reels/files";
  std::filesystem::create_directories(data);
  std::ofstream(data / "notes.txt") << "the app's own";
  std::filesystem::create_directories(dir / "a-folder");
  // Opening a FIFO for writing waits until somebody reads from it, so a command that did not
  // refuse it could hang here.
  ASSERT_EQ(::mkfifo((dir / "a-fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(data / "notes.txt", dir / "link-to-data");
  std::filesystem::create_symlink(dir / "a-fifo", dir / "link-to-fifo");
  struct Case {
    std::string target, reason;
  };
  // A target is judged by where it leads, not by its spelling: the first path takes a detour
  // through a folder and "..", two others are links. new.png does not exist, which shows that its
  // place alone is enough to refuse it.
  const Case cases[] = {
      {(dir / "a-folder").string() + "/../a-fifo", "is not a regular file"},
      {(dir / "link-to-fifo").string(), "is not a regular file"},
      {(data / "stored-settings.sqlite3").string(), "inside the app's data folder"},
      {(data / "notes.txt").string(), "inside the app's data folder"},
      {(dir / "link-to-data").string(), "inside the app's data folder"},
      {(data / "new.png").string(), "inside the app's data folder"},
      {(dir / "missing-folder" / "x.png").string(), "does not exist"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    // Each target goes through both options, since the run and record commands must apply the same
    // rules.
    const CliRun run = cli({"run", "demo.json", "--frames", "1", "--snapshot", c.target, "--storage", storage});
    EXPECT_EQ(run.status, kExitFailure);
    EXPECT_NE(run.err.find("--snapshot " + c.target + ": "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    const CliRun record = cli({"record", "demo.json", "--storage", storage, "-o", c.target});
    EXPECT_EQ(record.status, kExitFailure);
    EXPECT_NE(record.err.find("-o " + c.target + ": "), std::string::npos) << record.err;
    EXPECT_EQ(record.out, "") << "refused before recording";
  }
  // A folder is tested apart from the table because only --snapshot refuses it: for -o it is a
  // valid target, and the recording is copied into it under its own name.
  const CliRun folder = cli({"run", "demo.json", "--frames", "1", "--snapshot", (dir / "a-folder").string(), "--storage", storage});
  EXPECT_EQ(folder.status, kExitFailure);
  EXPECT_NE(folder.err.find("is a folder"), std::string::npos) << folder.err;
  // From here on the refused targets are checked to be untouched: the text of the app's file, the
  // type of the FIFO and the link.
  std::ifstream notes(data / "notes.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(notes), {}), "the app's own");
  EXPECT_EQ(std::filesystem::status(dir / "a-fifo").type(), std::filesystem::file_type::fifo);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link-to-fifo"));
}

TEST(Cli, ASnapshotThroughALinkWritesTheFileItNames) {
  gr::testing::TempFolder dir;
  std::filesystem::create_directories(dir / "pictures");
  std::ofstream(dir / "pictures" / "old.png") << "older picture";
  std::filesystem::create_symlink(dir / "pictures" / "old.png", dir / "shot.png");
  const CliRun r = cli({"run", "demo.json", "--frames", "1", "--snapshot", (dir / "shot.png").string(), "--storage",
                        dir.str() + "/storage"});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  // Moving the finished picture onto the link's own name would put a regular file in its place.
  // The link has to survive and the file behind it has to change.
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "shot.png"));
  std::ifstream in(dir / "pictures" / "old.png", std::ios::binary);
  char magic[4] = {};
  in.read(magic, 4);
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
}

// A -o copy that fails after the recording is saved says where the recording is.
TEST(Cli, AFailedCopyWithDashOSaysWhereTheRecordingIs) {
  gr::testing::TempFolder dir;
  const std::filesystem::path out = dir / "out";
  // Folders under every name the GIF can get in the next seconds: the copy into `out` cannot land.
  const std::time_t now = std::time(nullptr);
  // The name holds the local time to the second, so 30 folders cover a recording that is saved
  // within 30 seconds of the start. A name is 27 characters long (11, 12 digits and 4), which fits
  // the buffer with its closing zero.
  for (int ahead = 0; ahead < 30; ++ahead) {
    const std::time_t t = now + ahead;
    std::tm local{};
    localtime_r(&t, &local);
    char name[40];
    std::strftime(name, sizeof name, "GifCapture-%y%m%d%H%M%S.gif", &local);
    std::filesystem::create_directories(out / name);
  }
  const CliRun r = cli({"record", "demo.json", "--gif", "--storage", dir.str() + "/storage", "-o", out.string()});
  EXPECT_EQ(r.status, kExitFailure);
  // regex_match needs the whole of stderr to fit, and "." does not match a line break, so the
  // message must be a single line with nothing around it. The first group captures the path of the
  // recording.
  const std::regex said(".*the recording is saved at (.*/storage/Glyphreel/GifCapture-[0-9]{12}\\.gif), but copying "
                        "it to .* failed: .*is a folder.*\n?");
  std::smatch where;
  // The matches point into r.err, which must live and stay unchanged while where is in use.
  ASSERT_TRUE(std::regex_match(r.err, where, said)) << r.err;
  // The path taken from the message must lead to a real file with content, so a user can fetch the
  // recording from there.
  EXPECT_GT(std::filesystem::file_size(where[1].str()), 1000u);
}

// Lists the regular files below root. The error_code forms matter because a child process may
// create and remove files during the walk: an error ends the walk with what was found so far
// instead of throwing, and a root that does not exist gives an empty list.
std::vector<std::filesystem::path> files_under(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file()) files.push_back(it->path());
  return files;
}

// Picks out what a stopped recording could leave behind. The storage folder also holds files such
// as the stored settings, and those are no leftovers.
bool is_recording_or_temporary(const std::filesystem::path& file) {
  const std::string name = file.filename().string();
  return is_publish_temporary(name) || file.extension() == ".mp4" || file.extension() == ".gif";
}

// Starts `record` in a child process and sends it `signal` once its temporary file exists (the
// MP4 while it records, the GIF while it is encoded). Returns the child's wait status.
int record_until_temporary_then(int signal, bool gif, const std::filesystem::path& storage,
                                const std::filesystem::path& err_file) {
  // Forked so that the signal hits the child alone and not the test process.
  const pid_t child = ::fork();
  if (child == 0) {
    std::vector<std::string> args = {"record", "demo.json", "--storage", storage.string()};
    if (gif) args.push_back("--gif");
    std::ostringstream out, err;
    const int status = run_cli(args, {out, err});
    // Reached only when run_cli returns. A child ended by SIGKILL writes no err_file.
    std::ofstream(err_file) << err.str();
    ::_exit(status);
  }
  // Polls about once a millisecond for at most 30000 turns, a little over 30 seconds. The signal
  // is sent even when no temporary has shown up by then.
  for (int waited = 0; waited < 30000; ++waited) {
    const auto files = files_under(storage);
    if (std::any_of(files.begin(), files.end(),
                    [](const auto& f) { return is_publish_temporary(f.filename().string()); }))
      break;
    ::usleep(1'000);  // a GIF's temporary lives a few milliseconds in an optimised build
  }
  ::kill(child, signal);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The raw wait status, so that the caller can tell an exit with a code from a death by signal.
  return status;
}

// Ctrl-C, SIGTERM and SIGHUP end a recording cleanly: the status says which, the message says that
// nothing was saved, and no temporary or partial file is left. (A stop that comes just as the file
// is published finds it complete: then the message names it and it is the one file there.) After
// a kill -9, which nothing can clean up after, the next recording into the folder removes the dead
// run's temporary.
TEST(Cli, ASignalEndsARecordingCleanlyAndTheNextRunRemovesAKilledRunsTemporaries) {
  // The expected status follows the shell's convention of 128 plus the signal's number: SIGINT is
  // 2 and gives 130, SIGTERM is 15 and gives 143, SIGHUP is 1 and gives 129.
  struct Case {
    int signal;
    bool gif;
    int status;
  };
  for (const Case c : {Case{SIGINT, false, 130}, Case{SIGTERM, true, 143}, Case{SIGHUP, false, 129}}) {
    SCOPED_TRACE(c.signal);
    gr::testing::TempFolder dir;
    const int status = record_until_temporary_then(c.signal, c.gif, dir / "storage", dir / "err.txt");
    // A signal that was handled ends in an ordinary exit. Death by the signal itself would mean
    // that no clean-up took place.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), c.status);
    std::ifstream err(dir / "err.txt");
    const std::string said{std::istreambuf_iterator<char>(err), {}};
    const std::string after_saving = ", after its file was saved: ";
    const std::size_t saved_at = said.find(after_saving);
    EXPECT_TRUE(said.find("; nothing was saved\n") != std::string::npos || saved_at != std::string::npos) << said;
    // The rest of the message is the saved path with its line end, which is why the loop below
    // compares against the file's name plus "\n". When nothing was saved this is empty, and then
    // any recording or temporary that is found fails the comparison.
    const std::string saved = saved_at == std::string::npos ? "" : said.substr(saved_at + after_saving.size());
    for (const auto& file : files_under(dir / "storage"))
      if (is_recording_or_temporary(file))
        EXPECT_EQ(file.string() + "\n", saved) << "only a file the message names, and only a finished one";
  }

  gr::testing::TempFolder dir;
  const int killed = record_until_temporary_then(SIGKILL, false, dir / "storage", dir / "err.txt");
  // SIGKILL can't be caught, so here the child must have died by the signal, without a chance to
  // clean up.
  ASSERT_TRUE(WIFSIGNALED(killed));
  const auto left = files_under(dir / "storage");
  // Makes sure that the killed run did leave its temporary; without it the check after the next
  // recording would prove nothing.
  EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const auto& f) { return is_publish_temporary(f.filename().string()); }), 1);
  const CliRun next = cli({"record", "demo.json", "--storage", dir.str() + "/storage"});
  ASSERT_EQ(next.status, kExitOk) << next.err;
  for (const auto& file : files_under(dir / "storage"))
    EXPECT_FALSE(is_publish_temporary(file.filename().string())) << file;
}

// Any start (here a `run` that writes nothing) removes what killed runs left in the app's own
// folders: their temporaries in the data, thumbnail, scratch and work folders and a conversion's
// private folder with its copy. Names of running processes, other names and the user's folders stay.
TEST(Cli, EveryStartRemovesTheTemporariesOfKilledRunsFromTheAppsFolders) {
  namespace fs = std::filesystem;
  using gr::testing::write_file;
  gr::testing::TempFolder dir;
  // A child that exits at once provides the pid of a process that has ended, which is what a
  // killed run's names carry.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  int status = 0;
  // Waiting also reaps the child. Until then it stays a zombie, whose pid still counts as an
  // existing process.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  const std::string ended = ".glyphreel-" + std::to_string(child) + "-";
  // The parent of the test process is alive while the test runs, so names with its pid belong to a
  // running process.
  const std::string running = ".glyphreel-" + std::to_string(::getppid()) + "-";
  const fs::path storage = dir / "storage";
  const fs::path data = storage / "Android/data/org.quillon.reels/files";
  // One temporary for each of the four folders, and a private folder with a file in it, which has
  // to be removed along with its content.
  const std::vector<fs::path> gone = {data / (ended + "a1b2c3.tmp"), data / "thumbs" / (ended + "a1b2c3.tmp"),
                                      data / "temp" / (ended + "a1b2c3.tmp"), storage / "Glyphreel" / (ended + "a1b2c3.tmp"),
                                      data / "temp" / (ended + "d4e5f6") / "clip.mp4"};
  // Each name misses a removable one by a single trait: the pid of a running process, four
  // characters in place of six after the pid, another extension, a finished GIF, or a place
  // directly in the storage root, which is the user's folder and not the app's.
  const std::vector<fs::path> kept = {data / (running + "a1b2c3.tmp"), data / (ended + "a1b2.tmp"),
                                      data / (ended + "a1b2c3.gif"), storage / "Glyphreel" / "GifCapture-1.gif",
                                      storage / (ended + "a1b2c3.tmp"), data / "temp" / (running + "d4e5f6") / "clip.mp4"};
  for (const auto& file : gone) write_file(file, "left by a killed run");
  for (const auto& file : kept) write_file(file, "not ours to remove");

  // The scene has no objects and asks for no output, so whatever disappears is removed by the
  // start of the command and not by a recording.
  const CliRun r = cli({"run", write_scene(dir, "empty.json", R"({"format": 1, "name": "empty", "objects": []})"),
                        "--frames", "1", "--storage", storage.string()});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  for (const auto& file : gone) EXPECT_FALSE(fs::exists(file)) << file;
  // The private folder itself has to go, not just the clip inside it.
  EXPECT_FALSE(fs::exists(data / "temp" / (ended + "d4e5f6")));
  for (const auto& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
}

}  // namespace
}  // namespace gr::app
