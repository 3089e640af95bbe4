/*
 * Checks a file copy that ends with either one whole file under the destination name or nothing
 * there. The copy writes to a temporary beside the destination, brings it to disk, and then gives
 * it the final name without replacing what may already be there. A hook is called at the stages of
 * the copy, and the tests use it to interfere at an exact moment: to create a rival file, grow the
 * source, throw, or end the process. After these runs they also look for leftover temporaries and
 * confirm that the source still has its content where it was not changed on purpose.
 */
#include "platform/services/SafeFileCopy.h"

#include "platform/engine/PublishFile.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/TempFolder.h"

namespace gr {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

// Looks at the names directly in the folder, using the same rule as the code that makes the
// temporaries.
int leftover_temporaries(const fs::path& folder) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(folder))
    if (is_publish_temporary(e.path().filename().string())) ++n;
  return n;
}

std::string pattern_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  // Multiplying scatters the values, so a block that is lost, repeated or out of place changes the
  // comparison. Index 0 gives 0 and index 1 gives 187.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
  return bytes;
}

class SafeFileCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(work);
    fs::create_directories(data);
    write_file(source, content);
  }
  // Members are initialised in the order in which they are declared, so tmp must stay before the
  // paths and the paths before the two file names. SetUp then makes the folders and writes the
  // source.
  TempFolder tmp;
  fs::path work = tmp / "Glyphreel";
  fs::path data = tmp / "data";
  std::string content = pattern_bytes(100'000);
  std::string source = (work / "GifCapture-240101120000.gif").string();
  std::string destination = (data / "GifCapture-240101120000.gif").string();
};

TEST_F(SafeFileCopyTest, CopiesBytesAndModeAndLeavesNoTemporary) {
  // A mode set on purpose, so that it can be seen to be copied and not left to the defaults for
  // new files.
  fs::permissions(source, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const auto result = copy_file_safely(source, destination);
  ASSERT_TRUE(result.ok()) << result.error();
  EXPECT_EQ(read_file(destination), content);
  EXPECT_EQ(read_file(source), content);
  EXPECT_EQ(fs::status(destination).permissions(), fs::status(source).permissions());
  EXPECT_EQ(leftover_temporaries(data), 0);

  // With no bytes to copy the file must still be created, and an empty source is not an error.
  write_file(work / "empty.gif", "");
  EXPECT_TRUE(copy_file_safely((work / "empty.gif").string(), (data / "empty.gif").string()).ok());
  EXPECT_EQ(fs::file_size(data / "empty.gif"), 0u);
}

TEST_F(SafeFileCopyTest, NeverReplacesAnythingAtTheDestination) {
  fs::create_symlink(tmp / "nowhere", data / "dangling.gif");
  write_file(data / "taken.gif", "keep me");
  struct Case {
    const char* name;
    std::string destination;
  };
  // A dangling link is easy to miss, since a check that follows links reports that nothing is
  // there. The last entry goes through data/.. back to the source, so comparing path strings would
  // not reveal that both are the same file.
  const Case cases[] = {
      {"a file", (data / "taken.gif").string()},
      {"a dangling link", (data / "dangling.gif").string()},
      {"the source itself", source},
      {"the source by another spelling", (data / ".." / "Glyphreel" / fs::path(source).filename()).string()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = copy_file_safely(source, c.destination);
    // This kind is kept apart from Failed, so a caller can tell a taken name from a copy that went
    // wrong.
    EXPECT_EQ(result.error_kind(), ErrorKind::Exists);
    EXPECT_NE(result.error().find(c.destination), std::string::npos) << result.error();
    EXPECT_EQ(read_file(source), content);
  }
  EXPECT_EQ(read_file(data / "taken.gif"), "keep me");
  EXPECT_TRUE(fs::is_symlink(data / "dangling.gif"));
  EXPECT_EQ(leftover_temporaries(data), 0);
  // Two of the cases aim at the source's own folder, so that one is searched as well.
  EXPECT_EQ(leftover_temporaries(work), 0);
}

TEST_F(SafeFileCopyTest, ADestinationThatAppearsDuringTheCopyWins) {
  const auto result = copy_file_safely(source, destination, [&](SafeCopyStage stage) {
    // At this stage the data is complete but the final name is not yet taken, so the rival file
    // appears after an early check for the destination would have passed.
    if (stage == SafeCopyStage::Synced) write_file(destination, "arrived first");
  });
  EXPECT_EQ(result.error_kind(), ErrorKind::Exists);
  EXPECT_EQ(read_file(destination), "arrived first");
  EXPECT_EQ(leftover_temporaries(data), 0);
}

TEST_F(SafeFileCopyTest, FailuresNameThePathAndLeaveNothingBehind) {
  fs::create_directories(work / "sub");
  struct Case {
    std::string source, destination, mention;
  };
  // The third text is the path or phrase that the message must contain; for a missing target
  // folder it is the folder, not the file.
  const Case cases[] = {
      {(work / "missing.gif").string(), destination, (work / "missing.gif").string()},
      {(work / "sub").string(), destination, (work / "sub").string()},
      {source, (tmp / "no-such-folder" / "x.gif").string(), (tmp / "no-such-folder").string()},
      {"", destination, "source path is empty"},
      {source, "", "destination path is empty"},
  };
  for (const auto& c : cases) {
    const auto result = copy_file_safely(c.source, c.destination);
    EXPECT_FALSE(result.ok()) << c.source << " -> " << c.destination;
    EXPECT_EQ(result.error_kind(), ErrorKind::Failed);
    EXPECT_NE(result.error().find(c.mention), std::string::npos) << result.error();
  }
  EXPECT_FALSE(fs::exists(destination));
  EXPECT_EQ(leftover_temporaries(data), 0);
}

TEST_F(SafeFileCopyTest, ASourceThatChangesWhileCopiedIsRefused) {
  const auto result = copy_file_safely(source, destination, [&](SafeCopyStage stage) {
    // The source has 100,000 bytes and grows by 5,000,000 halfway. The stream closes at the end of
    // this block, so the added bytes are in the file before the copy goes on.
    if (stage == SafeCopyStage::HalfWritten) {
      std::ofstream grow(source, std::ios::app | std::ios::binary);
      grow << std::string(5'000'000, 'x');  // more than the copy has left to read
    }
  });
  EXPECT_FALSE(result.ok());
  EXPECT_EQ(result.error_kind(), ErrorKind::Failed);
  EXPECT_NE(result.error().find("bytes"), std::string::npos) << result.error();
  EXPECT_FALSE(fs::exists(destination));
  EXPECT_EQ(leftover_temporaries(data), 0);
}

// A caller stops a long copy by throwing from the hook between two megabytes: the exception
// reaches it, and neither the destination nor a temporary is left.
TEST_F(SafeFileCopyTest, AHookThatThrowsBetweenChunksStopsTheCopyAndLeavesNothing) {
  // 3 << 20 is 3,145,728 bytes, enough for the copy to report a second chunk while there is still
  // data left.
  content = pattern_bytes(3 << 20);
  write_file(source, content);
  struct Stop {};
  int chunks = 0;
  EXPECT_THROW((void)copy_file_safely(source, destination,
                                      [&](SafeCopyStage at) {
                                        // The stage is compared first, so other stages do not
                                        // raise the count.
                                        if (at == SafeCopyStage::ChunkWritten && ++chunks == 2) throw Stop{};
                                      }),
               Stop);
  // The count stays at 2, so no further chunk was reported after the exception.
  EXPECT_EQ(chunks, 2);
  EXPECT_FALSE(fs::exists(destination));
  EXPECT_EQ(leftover_temporaries(data), 0);
  EXPECT_EQ(read_file(source), content);
}

// The process is killed at each point of a copy (the child _exits there, without any clean-up);
// then the caller's migration runs again. At no point is the file lost or half-present under its
// name, and the rerun ends with one whole copy.
TEST_F(SafeFileCopyTest, AKillAtAnyPointLosesNoFile) {
  // 3 << 19 is 1,572,864 bytes, one and a half megabytes.
  content = pattern_bytes(3 << 19);  // two read blocks, so "half written" is really partial
  write_file(source, content);
  const SafeCopyStage stages[] = {SafeCopyStage::TemporaryCreated, SafeCopyStage::HalfWritten,
                                  SafeCopyStage::Synced, SafeCopyStage::Renamed};
  for (SafeCopyStage stage : stages) {
    SCOPED_TRACE(static_cast<int>(stage));
    // The rerun of the previous round left a whole copy, which would have the next one refused as
    // existing before it reached its stage.
    fs::remove(destination);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      (void)copy_file_safely(source, destination, [stage](SafeCopyStage at) {
        if (at == stage) ::_exit(0);
      });
      ::_exit(3);  // the stage was never reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // 0 means that the child ended at the chosen stage; the 3 would show that the copy finished
    // without passing through it.
    ASSERT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(read_file(source), content);
    // At the earlier stages the bytes exist only under the temporary name, so a file with the
    // final name must come from the last stage and be complete.
    if (fs::exists(destination)) {
      EXPECT_EQ(stage, SafeCopyStage::Renamed);
      EXPECT_EQ(read_file(destination), content);
    }
    // The migration again: copy, and delete the source only after a complete copy.
    const auto rerun = copy_file_safely(source, destination);
    // After a kill at Renamed the destination is already whole and the rerun reports Exists; after
    // the other stages it makes the copy itself.
    EXPECT_TRUE(rerun.ok() || rerun.error_kind() == ErrorKind::Exists) << rerun.error();
    EXPECT_EQ(read_file(destination), content);
    EXPECT_EQ(read_file(source), content);
    EXPECT_EQ(leftover_temporaries(data), 0);  // the killed run's temporary went with the rerun
  }
}

}  // namespace
}  // namespace gr
