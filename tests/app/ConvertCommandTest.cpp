/*
 * Runs the whole convert command in-process through cli() and checks its exit status, its two
 * output streams and the files it leaves. The first test makes a small video, converts it and
 * reads the GIF from the path on the last line of output. The parameterised suite feeds the
 * command paths that hold no usable video and expects a refusal that names the path. Storage goes
 * under a temporary folder made afresh in each test, so no run sees another's files.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "app/Cli.h"
#include "support/CliRun.h"
#include "support/TempFolder.h"
#include "support/TestVideos.h"

namespace gr::app {
namespace {

using gr::testing::cli;
using gr::testing::CliRun;
using gr::testing::last_line;

// A GIF stores its width in bytes 6 and 7, low byte first. The casts to unsigned char keep a byte
// of 0x80 or more from turning negative. A width of 800 is stored as 0x20, 0x03, giving 32 + 3 *
// 256. The string must hold at least 10 bytes for both helpers.
int gif_width(const std::string& bytes) { return static_cast<unsigned char>(bytes[6]) | (static_cast<unsigned char>(bytes[7]) << 8); }
int gif_height(const std::string& bytes) { return static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8); }

TEST(ConvertCommand, PrintsTheGifLastCopiesItWithDashOAndLeavesTheUsersVideoAlone) {
  gr::testing::TempFolder dir;
  const auto video = gr::testing::write_test_video(dir.path(), 64, 36, 12);
  const std::string before = gr::testing::read_bytes(video);
  const std::string copy = dir.str() + "/clip.gif";
  const CliRun r = cli({"convert", video.string(), "--square", "--storage", dir.str() + "/storage", "-o", copy});
  ASSERT_EQ(r.status, kExitOk) << r.err;
  const std::string gif = last_line(r.out);
  EXPECT_EQ(std::filesystem::path(gif).parent_path(), std::filesystem::path(dir.str() + "/storage/Glyphreel"));
  const std::string bytes = gr::testing::read_bytes(gif);
  // Has to be an ASSERT: the size helpers index up to byte 9, so a shorter file must end the test
  // here.
  ASSERT_GE(bytes.size(), 10u);
  EXPECT_EQ(bytes.substr(0, 6), "GIF89a");
  EXPECT_EQ(gif_width(bytes), 800);
  EXPECT_EQ(gif_height(bytes), 800);
  EXPECT_EQ(gr::testing::read_bytes(copy), bytes);
  // The conversion deleted its own copy in the scratch folder, never the user's file.
  EXPECT_EQ(gr::testing::read_bytes(video), before);
  // The folder itself must remain after the run, since is_empty throws on a path that does not
  // exist.
  EXPECT_TRUE(std::filesystem::is_empty(dir.str() + "/storage/Android/data/org.quillon.reels/files/temp"));
}

struct NotAVideo {
  const char* name;
  // A plain function pointer, so the lambdas that fill it cannot capture. All they know of the
  // test is the folder they are given.
  std::filesystem::path (*make)(const std::filesystem::path& folder);
};

class ConvertRefusalTest : public ::testing::TestWithParam<NotAVideo> {};

TEST_P(ConvertRefusalTest, FailsWithExitOneAndAMessageNamingTheFile) {
  gr::testing::TempFolder dir;
  const auto file = GetParam().make(dir.path());
  const CliRun r = cli({"convert", file.string(), "--storage", dir.str() + "/storage"});
  EXPECT_EQ(r.status, kExitFailure) << r.err;
  EXPECT_NE(r.err.find(file.string()), std::string::npos) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;
}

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
                    // Keeps the first half of a real video, so the file begins like a valid one
                    // and the fault lies further in.
                    gr::testing::write_bytes(folder / "cut.mp4", bytes.substr(0, bytes.size() / 2));
                    return folder / "cut.mp4";
                  }},
        NotAVideo{"Folder", [](const auto& folder) { return std::filesystem::path(folder); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gr::app
