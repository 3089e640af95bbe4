/*
 * Runs the listing and the migration of captured files on real files under a temporary folder.
 * Files meant for the first listing must be written before add_lister(), whose single engine step
 * runs start(). The migration is an engine routine that spreads over frames, so the tests step the
 * engine until no routine is left, or stop it part-way on purpose. They then compare the work
 * folder with the data folder: content may not be lost and an existing file may not be
 * overwritten.
 */
#include "board/getlistFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "board/BoardRegistration.h"
#include "board/WorkFolder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"
#include "platform/services/Storage.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

// Shared storage in a temporary folder: data folder <tmp>/Android/data/org.quillon.reels/files,
// work folder <tmp>/Glyphreel.
struct Shell {
  explicit Shell(const fs::path& root) : storage(engine.install_service(std::make_unique<Storage>(root))) {
    register_board_types();
    const Result<void> prepared = storage.prepare();
    // A constructor cannot use ASSERT, which returns from the enclosing function, so a failed
    // prepare() is recorded here and the test goes on.
    EXPECT_TRUE(prepared.ok()) << prepared.error();
  }
  // Must stay above storage: members are initialised in declaration order, and storage's
  // initialiser calls install_service() on this engine. The engine owns the service; storage only
  // refers to it.
  Engine engine;
  Storage& storage;
  std::string data() const { return storage.data_folder(); }
  fs::path work() const { return fs::path(work_folder(data())); }

  getlistFile& add_lister() {
    getlistFile& g = engine.create_object("Files").add_component<getlistFile>();
    engine.step();  // start(): path and the first listing
    return g;
  }
  // Starts copyOldfile as a scene would (by name) and runs until it ends.
  void migrate(getlistFile& g, std::int64_t max_frames = 100) {
    call_operation(g, "copyOldfile", {});
    // The frame limit turns a routine that never ends into a failed check below instead of a
    // hanging test.
    engine.run_until([&] { return engine.running_routines() == 0; }, max_frames);
    // A failed ASSERT leaves only this helper; the calling test still runs the checks that follow.
    ASSERT_EQ(engine.running_routines(), 0u) << "the migration did not end";
  }
};

struct GetListFile : ::testing::Test {
  TempFolder tmp;
  // Declared after tmp because it is built from tmp's path. Destruction runs in reverse, so the
  // engine is gone before the folder object is.
  Shell shell{tmp.path()};
};

// Directory iteration has no fixed order, so listings are compared sorted. The parameter is a
// copy, which leaves the component's own list as it was.
std::vector<std::string> sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST_F(GetListFile, StartListsTheFilesDirectlyInsideTheWorkFolder) {
  write_file(shell.work() / "a.gif", "a");
  write_file(shell.work() / "b.mp4", "b");
  write_file(shell.work() / "sub" / "deep.gif", "deep");
  LogCapture log;
  getlistFile& g = shell.add_lister();
  EXPECT_EQ(g.path, shell.work().string() + "/");
  // sub/deep.gif is left out, both here and in the count of 2 in the log, because the listing does
  // not go down into subfolders.
  EXPECT_EQ(sorted(g.list_texture), (std::vector<std::string>{(shell.work() / "a.gif").string(),
                                                              (shell.work() / "b.mp4").string()}));
  EXPECT_TRUE(log.contains(LogLevel::Info, "2 file(s)"));
}

TEST_F(GetListFile, AMissingWorkFolderListsEmptyAndTheMigrationOnlyListsAgain) {
  LogCapture log;
  getlistFile& g = shell.add_lister();
  EXPECT_TRUE(g.list_texture.empty());
  EXPECT_TRUE(log.contains(LogLevel::Info, "0 file(s)"));
  // Written to the data folder only, so a migration that confused the two folders would move or
  // lose it. The run must not create the missing work folder either.
  write_file(fs::path(shell.data()) / "kept.gif", "kept");
  shell.migrate(g);
  EXPECT_TRUE(g.list_texture.empty());
  EXPECT_FALSE(fs::exists(shell.work()));
  EXPECT_EQ(read_file(fs::path(shell.data()) / "kept.gif"), "kept");
}

TEST_F(GetListFile, ThreeFilesMoveIntoTheDataFolderAndTheWorkFolderGoes) {
  // The third entry has neither an extension nor content: files are moved whatever their type, and
  // a copy of zero bytes counts as complete.
  const std::map<std::string, std::string> files = {
      {"GifCapture-240307090502.gif", "gif bytes"}, {"Glyphreel-20240307090502.mp4", "mp4 bytes"}, {"notes", ""}};
  for (const auto& [name, content] : files) write_file(shell.work() / name, content);
  getlistFile& g = shell.add_lister();
  EXPECT_EQ(g.list_texture.size(), 3u);
  shell.migrate(g);
  for (const auto& [name, content] : files) EXPECT_EQ(read_file(fs::path(shell.data()) / name), content) << name;
  EXPECT_FALSE(fs::exists(shell.work()));
  // The migration lists again once the folder is gone, so the three old paths do not linger in the
  // component.
  EXPECT_TRUE(g.list_texture.empty());
}

TEST_F(GetListFile, ANameTakenInTheDataFolderStopsTheMigrationWithoutOverwriting) {
  for (const char* name : {"a.gif", "b.gif", "c.gif"}) write_file(shell.work() / name, std::string("new ") + name);
  write_file(fs::path(shell.data()) / "b.gif", "old b");
  // Taken before anything moves, since the directory may yield b.gif first, last or in between,
  // and the expected result depends on that place.
  const auto order = list_files(work_folder_slash(shell.data())).value();  // the order the migration sees
  getlistFile& g = shell.add_lister();
  LogCapture log;
  shell.migrate(g);
  EXPECT_EQ(read_file(fs::path(shell.data()) / "b.gif"), "old b");
  EXPECT_EQ(read_file(shell.work() / "b.gif"), "new b.gif");
  bool reached_clash = false;
  for (const auto& file : order) {
    const std::string name = fs::path(file).filename().string();
    // Once set, the flag stays set. With the order c, b, a it is false for c, which must have
    // moved, and true for b and a, which must still be there.
    reached_clash = reached_clash || name == "b.gif";
    // Before the clash moved; the clash and everything after it stayed.
    EXPECT_EQ(fs::exists(file), reached_clash) << name;
  }
  EXPECT_TRUE(log.contains(LogLevel::Warning, "already exists"));
  EXPECT_TRUE(fs::exists(shell.work()));
}

TEST_F(GetListFile, WhenTheWorkFolderIsTheDataFolderItStopsAtTheFirstFileAndLosesNothing) {
  const std::string internal = (tmp / "data" / "user" / "0" / "files").string();  // no phone layout
  write_file(fs::path(internal) / "a.gif", "a");
  write_file(fs::path(internal) / "b.gif", "b");
  getlistFile& g = shell.add_lister();
  // Hands the folder to the routine directly instead of using the Shell's own data folder, for
  // which the work folder is a separate one. Source and destination are then the same path, so the
  // first file already finds its own name taken.
  g.start_routine(g.copyOldfileFrom(internal));
  shell.engine.run_until([&] { return shell.engine.running_routines() == 0; }, 100);
  EXPECT_EQ(read_file(fs::path(internal) / "a.gif"), "a");
  EXPECT_EQ(read_file(fs::path(internal) / "b.gif"), "b");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(internal)) ++entries;
  EXPECT_EQ(entries, 2u);  // no temporary copy left behind
}

TEST_F(GetListFile, ASubfolderKeepsTheWorkFolderAndSkipsTheFinalListing) {
  write_file(shell.work() / "a.gif", "a");
  write_file(shell.work() / "old" / "x.gif", "x");
  getlistFile& g = shell.add_lister();
  // Holds the old path of a.gif, which has moved by the time the lists are compared. Equal lists
  // therefore show that the final listing did not run.
  const auto before = g.list_texture;
  shell.migrate(g);
  EXPECT_EQ(read_file(fs::path(shell.data()) / "a.gif"), "a");
  EXPECT_TRUE(fs::exists(shell.work() / "old" / "x.gif"));
  EXPECT_EQ(g.list_texture, before);  // not listed again
}

TEST_F(GetListFile, ACopyThatNoLongerHasTheSourcesSizeKeepsTheSource) {
  write_file(shell.work() / "a.gif", "the whole file");
  getlistFile& g = shell.add_lister();
  LogCapture log;
  call_operation(g, "copyOldfile", {});  // copies at once, then waits a frame to see the copy
  const fs::path copy = fs::path(shell.data()) / "a.gif";
  ASSERT_TRUE(fs::exists(copy));
  // 3 bytes in place of the source's 14, so the size comparison on the next frame fails and the
  // source is not deleted.
  write_file(copy, "cut");  // the copy is damaged before the source is deleted
  shell.engine.run_until([&] { return shell.engine.running_routines() == 0; }, 100);
  EXPECT_EQ(read_file(shell.work() / "a.gif"), "the whole file");
  EXPECT_TRUE(log.contains(LogLevel::Error, "the source is kept"));
}

// The migration killed after any number of frames: every file is whole in at least one folder.
TEST(GetListFileKilled, AMigrationStoppedAtAnyFrameLosesNoFile) {
  const std::map<std::string, std::string> files = {{"a.gif", "aaaa"}, {"b.mp4", "bbbbbbbb"}, {"c.gif", "c"}};
  // Every run gets a fresh folder and engine. Zero frames is a case of its own: the first copy is
  // already made when call_operation() returns, but its source has not been deleted yet.
  for (int frames = 0; frames <= 8; ++frames) {
    TempFolder tmp;
    // Declared outside the inner block because the folders are examined after the Shell has been
    // destroyed.
    fs::path work, data;
    {
      Shell shell(tmp.path());
      work = shell.work();
      data = shell.data();
      for (const auto& [name, content] : files) write_file(work / name, content);
      getlistFile& g = shell.add_lister();
      call_operation(g, "copyOldfile", {});
      shell.engine.run(frames);
    }  // the engine goes, and the routine with it, wherever it was
    for (const auto& [name, content] : files) {
      // Existence alone is not enough: a partly written copy fails the content comparison and does
      // not count as the surviving file.
      const bool in_work = fs::exists(work / name) && read_file(work / name) == content;
      const bool in_data = fs::exists(data / name) && read_file(data / name) == content;
      EXPECT_TRUE(in_work || in_data) << name << " after " << frames << " frame(s)";
    }
  }
}

}  // namespace
}  // namespace gr
