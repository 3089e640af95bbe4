/*
 * Checks folders that belong to one run: they are made under a given parent, live as long as the
 * object that owns them, and are deleted with their contents when it goes. Making a new one also
 * sweeps the parent for folders left by processes that have ended, which are recognised by the
 * process id in the name. The sweep has to be narrow, so the tests place look-alikes beside a real
 * leftover.
 */
#include "platform/services/PrivateFolder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempFolder.h"

namespace gr {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::write_file;

TEST(PrivateFolder, EachRunGetsItsOwnFolderWhichGoesWithAllItHolds) {
  TempFolder tmp;
  const fs::path parent = tmp / "data" / "temp";  // made when missing
  write_file(tmp / "data" / "temp.keep", "beside");
  // Kept outside the block so that the path can still be checked after its owner is destroyed.
  fs::path first_path;
  {
    auto first = PrivateFolder::inside(parent);
    ASSERT_TRUE(first) << first.error();
    // Both are alive at once in the same process, so the process id alone cannot make the names
    // differ.
    auto second = PrivateFolder::inside(parent);
    ASSERT_TRUE(second) << second.error();
    first_path = first.value().path();
    EXPECT_NE(first_path, second.value().path());
    EXPECT_EQ(first_path.parent_path(), parent);
    write_file(first_path / "clip.mp4", "video");
    write_file(second.value().path() / "clip.mp4", "another video");
    fs::create_directories(first_path / "inner");
    write_file(first_path / "inner" / "x", "x");
    fs::create_symlink(tmp / "data" / "temp.keep", first_path / "link");
  }
  EXPECT_FALSE(fs::exists(first_path));
  EXPECT_TRUE(fs::is_empty(parent));
  EXPECT_TRUE(fs::exists(tmp / "data" / "temp.keep")) << "a link inside is removed, not what it names";
}

// A killed run's folder is removed by the next run; a running process's folder, and anything
// that only looks like one, stays.
TEST(PrivateFolder, MakingOneRemovesTheFoldersOfEndedProcessesOnly) {
  TempFolder tmp;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) ::_exit(0);
  int status = 0;
  // Until it is waited for, an ended child keeps its process id and would still look like a
  // running process.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  const fs::path ended = tmp / (".glyphreel-" + std::to_string(child) + "-abc123");
  // The parent process is sure to be running while this test is, and its id differs from our own.
  const fs::path running = tmp / (".glyphreel-" + std::to_string(::getppid()) + "-abc123");
  // The name fits the pattern but this is a plain file; the next one is a folder whose suffix is
  // too short.
  const fs::path file_named_alike = tmp / (".glyphreel-" + std::to_string(child) + "-def456");
  const fs::path other = tmp / (".glyphreel-" + std::to_string(child) + "-x");
  fs::create_directories(ended / "inner");
  write_file(ended / "inner" / "clip.mp4", "left by a killed run");
  fs::create_directories(running);
  write_file(file_named_alike, "a file");
  fs::create_directories(other);

  // Making a folder is what sets off the sweep of the parent.
  auto made = PrivateFolder::inside(tmp.path());
  ASSERT_TRUE(made) << made.error();
  EXPECT_FALSE(fs::exists(ended));
  EXPECT_TRUE(fs::exists(running));
  EXPECT_TRUE(fs::exists(file_named_alike));
  EXPECT_TRUE(fs::exists(other));
}

TEST(PrivateFolder, AParentThatIsAFileIsRefusedByName) {
  TempFolder tmp;
  write_file(tmp / "temp", "a file");
  auto made = PrivateFolder::inside(tmp / "temp");
  ASSERT_FALSE(made);
  EXPECT_NE(made.error().find((tmp / "temp").string()), std::string::npos) << made.error();
}

}  // namespace
}  // namespace gr
