/*
 * Exercises `convert` end to end: the GIF it writes, the sizes its shape options give, and what it
 * leaves behind after success, refusal or a stop signal. Most tests run the command in this
 * process through `cli`. Those that need two conversions at once, or a process to signal, fork
 * through `convert_in_child` and read the exit status with `waitpid`. Each test gives the command
 * a storage folder inside its own `TempFolder`, so `scratch_of` and `everything_under` can show
 * which working copies remain.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "app/Cli.h"
#include "platform/engine/PublishFile.h"
#include "support/CliRun.h"
#include "support/TempFolder.h"
#include "support/TestVideos.h"

namespace gr::app {
namespace {

using gr::testing::cli;
using gr::testing::CliRun;
using gr::testing::last_line;

// The scratch folder of a run with --storage DIR/storage.
std::string scratch_of(const gr::testing::TempFolder& dir) {
  return dir.str() + "/storage/Android/data/org.quillon.reels/files/temp";
}

// Every file and folder under `root` (none when it does not exist).
std::vector<std::filesystem::path> everything_under(const std::filesystem::path& root) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  // The error_code overloads keep a missing root, or a folder that vanishes during the walk, from
  // throwing. Any error ends the loop, and what was found so far is returned. This matters when a
  // child process is changing the folder at the same time.
  for (std::filesystem::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
    found.push_back(it->path());
  return found;
}

// Runs `convert` in a child process (its own engine), its stderr into `err_file`; the child's pid.
pid_t convert_in_child(const std::vector<std::string>& args, const std::filesystem::path& err_file) {
  const pid_t child = ::fork();
  if (child == 0) {
    std::vector<std::string> all = {"convert"};
    all.insert(all.end(), args.begin(), args.end());
    std::ostringstream out, err;
    const int status = run_cli(all, {out, err});
    // The stream is a temporary, so it is flushed and closed at the end of this statement. That
    // has to happen before `_exit`, which runs no destructors. The text is written only once
    // `run_cli` has returned, so a child killed outright leaves no such file.
    std::ofstream(err_file) << err.str();
    ::_exit(status);
  }
  return child;
}

// A GIF stores its width in bytes 6 and 7, low byte first: 0x20 0x03 gives 32 + 3 * 256 = 800. The
// casts keep a byte of 0x80 or more from turning negative where char is signed, such as the 0xC2
// in 450. Callers check for at least 10 bytes first.
int gif_width(const std::string& bytes) { return static_cast<unsigned char>(bytes[6]) | (static_cast<unsigned char>(bytes[7]) << 8); }
int gif_height(const std::string& bytes) { return static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8); }

TEST(ConvertCommand, PrintsTheGifLastCopiesItWithDashOAndLeavesTheUsersVideoAlone) {
  gr::testing::TempFolder dir;
  const auto video = gr::testing::write_test_video(dir.path(), 64, 36, 12);
  const std::string before = gr::testing::read_bytes(video);
  const std::string copy = dir.str() + "/clip.gif";
  const CliRun r = cli({"convert", video.string(), "--square", "--storage", dir.str() + "/storage", "-o", copy});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  // The GIF's path is taken from the last line of standard output, so anything printed after it
  // would break this test.
  const std::string gif = last_line(r.out);
  EXPECT_EQ(std::filesystem::path(gif).parent_path(), std::filesystem::path(dir.str() + "/storage/Glyphreel"));
  const std::string bytes = gr::testing::read_bytes(gif);
  ASSERT_GE(bytes.size(), 10u);
  EXPECT_EQ(bytes.substr(0, 6), "GIF89a");
  EXPECT_EQ(gif_width(bytes), 800);
  EXPECT_EQ(gif_height(bytes), 800);
  EXPECT_EQ(gr::testing::read_bytes(copy), bytes);
  // The conversion deleted its own copy in the scratch folder, never the user's file.
  EXPECT_EQ(gr::testing::read_bytes(video), before);
  // `is_empty` throws for a path that does not exist, so this also requires the scratch folder
  // itself to be there still.
  EXPECT_TRUE(std::filesystem::is_empty(dir.str() + "/storage/Android/data/org.quillon.reels/files/temp"));
}

// Each shape gives its GIF size; two shapes at once are a usage error naming both.
TEST(ConvertCommand, TheShapeOptionsGiveTheGifsSize) {
  gr::testing::TempFolder dir;
  // The source is upright (36 by 64), so the 800 by 450 expected for --landscape has to come from
  // the option and not from the video's own shape.
  const auto video = gr::testing::write_test_video(dir.path(), 36, 64, 12);
  const struct {
    const char* option;
    int width, height;
  } shapes[] = {{"--landscape", 800, 450}, {"--story", 450, 800}};
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.option);
    const CliRun r = cli({"convert", video.string(), shape.option, "--storage", dir.str() + "/storage"});
    ASSERT_EQ(r.status, kExitOk) << r.err;
    const std::string bytes = gr::testing::read_bytes(last_line(r.out));
    ASSERT_GE(bytes.size(), 10u);
    EXPECT_EQ(gif_width(bytes), shape.width);
    EXPECT_EQ(gif_height(bytes), shape.height);
  }
  const CliRun both = cli({"convert", video.string(), "--square", "--story", "--storage", dir.str() + "/storage"});
  EXPECT_EQ(both.status, kExitUsage) << both.err;
  EXPECT_NE(both.err.find("--square and --story ask for two shapes"), std::string::npos) << both.err;
}

// Two conversions into one storage at once, of two videos of the same name: neither touches the
// other's copy, both make their GIF, and the scratch folder is empty afterwards.
TEST(ConvertCommand, TwoConversionsIntoOneStorageAtOnceBothSucceed) {
  gr::testing::TempFolder dir;
  std::filesystem::create_directories(dir / "a");
  std::filesystem::create_directories(dir / "b");
  const auto first = gr::testing::write_test_video(dir / "a", 64, 36, 45);
  const auto second = gr::testing::write_test_video(dir / "b", 64, 36, 45);
  // `write_test_video` takes only a folder and returns the path it wrote, so the renames guarantee
  // that both inputs share one file name.
  std::filesystem::rename(first, dir / "a" / "x1.mp4");
  std::filesystem::rename(second, dir / "b" / "x1.mp4");
  const std::string storage = dir.str() + "/storage";
  // Another run's file in the scratch folder is not this run's to delete.
  std::filesystem::create_directories(scratch_of(dir));
  gr::testing::write_bytes(scratch_of(dir) + "/other.mp4", "another run's");
  // Both children are started before either is waited for, which lets the two conversions overlap.
  const pid_t a = convert_in_child({(dir / "a" / "x1.mp4").string(), "--storage", storage}, dir / "a.txt");
  const pid_t b = convert_in_child({(dir / "b" / "x1.mp4").string(), "--storage", storage}, dir / "b.txt");
  for (const auto& [child, err] : {std::pair{a, dir / "a.txt"}, std::pair{b, dir / "b.txt"}}) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kExitOk) << gr::testing::read_bytes(err);
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "a" / "x1.mp4"));
  EXPECT_TRUE(std::filesystem::exists(dir / "b" / "x1.mp4"));
  const auto left = everything_under(scratch_of(dir));
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].filename(), "other.mp4");
}

// A stop signal while the video is still being copied into the scratch folder ends the command
// as one later does: its status, "nothing was saved", and no copy (whole or partial) left.
TEST(ConvertCommand, ASignalDuringTheCopyEndsTheCommandCleanly) {
  gr::testing::TempFolder dir;
  const auto big = dir / "big.mp4";
  {
    std::ofstream out(big, std::ios::binary);
    // Seeking to the last byte and writing only that one gives a file of 96 MiB (100,663,296
    // bytes) without writing the rest. The size gives the polling below time to catch the copy
    // under way, and the enclosing block closes the file before the child starts.
    out.seekp((96 << 20) - 1);
    out.put('\0');
  }
  const pid_t child = convert_in_child({big.string(), "--storage", dir.str() + "/storage"}, dir / "err.txt");
  bool copying = false;
  // Polls until a temporary name shows up in the scratch folder. The limit of 2,000,000 rounds,
  // each sleeping at least 50 microseconds, means at least 100 seconds before giving up.
  for (int i = 0; i < 2'000'000 && !copying; ++i) {
    for (const auto& f : everything_under(scratch_of(dir)))
      copying = copying || is_publish_temporary(f.filename().string());
    if (!copying) ::usleep(50);
  }
  ::kill(child, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // Checked only after the child has been signalled and waited for, so a failure here leaves no
  // process running.
  ASSERT_TRUE(copying) << "the copy never began";
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  // 143 is 128 + 15, the number of SIGTERM. Since WIFEXITED held, the command handled the signal
  // and exited by itself instead of being killed by it.
  EXPECT_EQ(WEXITSTATUS(status), 143);
  const std::string said = gr::testing::read_bytes(dir / "err.txt");
  EXPECT_NE(said.find("nothing was saved"), std::string::npos) << said;
  for (const auto& left : everything_under(scratch_of(dir))) ADD_FAILURE() << "left behind: " << left;
}

// One refusal case: `name` becomes the test's suffix, and `make` prepares the input in the given
// folder and returns the path to convert. `make` is a plain function pointer, so the lambdas below
// cannot capture anything.
struct NotAVideo {
  const char* name;
  std::filesystem::path (*make)(const std::filesystem::path& folder);
};

class ConvertRefusalTest : public ::testing::TestWithParam<NotAVideo> {};

TEST_P(ConvertRefusalTest, FailsWithExitOneAndAMessageNamingTheFile) {
  gr::testing::TempFolder dir;
  const auto file = GetParam().make(dir.path());
  const CliRun r = cli({"convert", file.string(), "--storage", dir.str() + "/storage"});
  EXPECT_EQ(r.status, kExitFailure) << r.err;
  EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;
  // A successful run prints the GIF's path here, so a refusal must print nothing that a script
  // could take for one.
  EXPECT_TRUE(r.out.empty()) << r.out;
  // A failed conversion leaves no copy behind.
  for (const auto& left : everything_under(scratch_of(dir))) ADD_FAILURE() << "left behind: " << left;
}

// The last argument names each test after its case, ending in "/Missing" for example. GoogleTest
// needs these names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConvertRefusalTest,
    ::testing::Values(
        NotAVideo{"Missing", [](const auto& folder) { return folder / "missing.mp4"; }},
        NotAVideo{"ZeroBytes",
                  [](const auto& folder) {
                    gr::testing::write_bytes(folder / "empty.mp4", "");
                    return folder / "empty.mp4";
                  }},
        NotAVideo{"TextNamedMp4",
                  [](const auto& folder) {
                    gr::testing::write_bytes(folder / "notes.mp4", "These are my notes, not a video.\n");
                    return folder / "notes.mp4";
                  }},
        NotAVideo{"Truncated",
                  [](const auto& folder) {
                    const auto whole = gr::testing::write_test_video(folder, 64, 36, 30);
                    const std::string bytes = gr::testing::read_bytes(whole);
                    // Keeps the first half of a real video, so the file starts like a valid one
                    // and breaks off partway.
                    gr::testing::write_bytes(folder / "cut.mp4", bytes.substr(0, bytes.size() / 2));
                    return folder / "cut.mp4";
                  }},
        NotAVideo{"Folder", [](const auto& folder) { return std::filesystem::path(folder); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gr::app
