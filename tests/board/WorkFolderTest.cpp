#include "board/WorkFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "platform/java/JavaBridge.h"
#include "platform/java/JavaException.h"
#include "platform/java/desktop/DesktopJava.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::write_file;

// The part from "Android/data" to the end is the marker that work_folder replaces with
// "Glyphreel". Everything before it is kept.
constexpr const char* kPhoneData = "/storage/emulated/0/Android/data/org.quillon.reels/files";

TEST(WorkFolder, FoldersFollowFromTheDataFolder) {
  struct Case {
    std::string data, work, slash;
  };
  // The slash form puts "Glyphreel/" in place of each marker instead of adding a slash at the end.
  // A path without the marker therefore gains no slash, and a marker in the middle, followed by
  // its own slash, gives the doubled one in "/a/Glyphreel//b/Glyphreel/".
  const Case cases[] = {
      {kPhoneData, "/storage/emulated/0/Glyphreel", "/storage/emulated/0/Glyphreel/"},
      // an internal path without the marker: the work folder is the data folder itself
      {"/data/user/0/org.quillon.reels/files", "/data/user/0/org.quillon.reels/files",
       "/data/user/0/org.quillon.reels/files"},
      // every occurrence is replaced
      {"/a/Android/data/org.quillon.reels/files/b/Android/data/org.quillon.reels/files",
       "/a/Glyphreel/b/Glyphreel", "/a/Glyphreel//b/Glyphreel/"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(work_folder(c.data), c.work) << c.data;
    EXPECT_EQ(work_folder_slash(c.data), c.slash) << c.data;
  }
  EXPECT_EQ(scratch_folder(kPhoneData), std::string(kPhoneData) + "/temp/");
}

TEST(WorkFolder, NamesCarryTwelveAndFourteenDigitsOfLocalTime) {
  struct Case {
    LocalDateTime time;
    std::string gif, mp4;
  };
  // GIF names take two digits of the year and the others four, with each field padded by zeros:
  // 2009 becomes "09" in one and "2009" in the other. A leap second of 60 is printed as it stands
  // and does not roll over into the next minute.
  const Case cases[] = {
      {{2024, 3, 7, 9, 5, 2}, "GifCapture-240307090502.gif", "Glyphreel-20240307090502.mp4"},
      {{2009, 12, 31, 23, 59, 59}, "GifCapture-091231235959.gif", "Glyphreel-20091231235959.mp4"},
      {{2000, 1, 1, 0, 0, 0}, "GifCapture-000101000000.gif", "Glyphreel-20000101000000.mp4"},
      {{2031, 6, 15, 13, 0, 60}, "GifCapture-310615130060.gif", "Glyphreel-20310615130060.mp4"},
  };
  for (const auto& c : cases) {
    const auto clock = LocalClock::fixed(c.time);
    EXPECT_EQ(gif_capture_name(clock), c.gif);
    EXPECT_EQ(proposed_output_name(false, clock), c.mp4);
    // Cuts the four characters of ".mp4" from the expected name and adds ".gif": the flag changes
    // only the extension and keeps the fourteen digits.
    EXPECT_EQ(proposed_output_name(true, clock), c.mp4.substr(0, c.mp4.size() - 4) + ".gif");
  }
  // The system clock gives the same shapes.
  EXPECT_TRUE(std::regex_match(gif_capture_name(), std::regex(R"(GifCapture-\d{12}\.gif)")));
  EXPECT_TRUE(std::regex_match(proposed_output_name(false), std::regex(R"(Glyphreel-\d{14}\.mp4)")));
  EXPECT_TRUE(std::regex_match(proposed_output_name(true), std::regex(R"(Glyphreel-\d{14}\.gif)")));
}

TEST(WorkFolder, PreparingTheScratchFolderCreatesItWhenMissing) {
  TempFolder tmp;
  const std::string data = (tmp / "no/data/yet").string();
  ASSERT_TRUE(prepare_scratch_folder(data).ok());
  EXPECT_TRUE(fs::is_directory(data + "/temp/"));
}

TEST(WorkFolder, PreparingTheScratchFolderDeletesOnlyTheFilesDirectlyInside) {
  TempFolder tmp;
  const fs::path data = tmp / "data";
  const fs::path temp = data / "temp";
  write_file(temp / "frame0.png", "x");
  write_file(temp / ".hidden", "x");
  write_file(temp / "sub" / "kept.png", "x");
  write_file(tmp / "outside.gif", "precious");
  fs::create_symlink(tmp / "outside.gif", temp / "link.gif");
  fs::create_directory_symlink(tmp.path(), temp / "linked-folder");

  ASSERT_TRUE(prepare_scratch_folder(data.string()).ok());

  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(temp)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"sub"});
  EXPECT_TRUE(fs::exists(temp / "sub" / "kept.png"));
  EXPECT_EQ(testing::read_file(tmp / "outside.gif"), "precious");  // a link goes, not its target
}

TEST(WorkFolder, AScratchPathTakenByAFileIsAClearError) {
  TempFolder tmp;
  write_file(tmp / "data" / "temp", "not a folder");
  const Result<void> prepared = prepare_scratch_folder((tmp / "data").string());
  ASSERT_FALSE(prepared.ok());
  EXPECT_NE(prepared.error().find("is not a folder"), std::string::npos) << prepared.error();
  EXPECT_THROW((void)prepare_scratch_folder(""), std::invalid_argument);  // never "/temp/" at the root
}

TEST(WorkFolder, ListingGivesFullPathsOfFilesDirectlyInside) {
  TempFolder tmp;
  const fs::path work = tmp / "Glyphreel";
  write_file(work / "a.gif", "1");
  write_file(work / "b.mp4", "2");
  write_file(work / "no extension", "3");
  write_file(work / "sub" / "deep.gif", "4");
  for (const auto& folder : {work.string(), work.string() + "/"}) {
    auto files = list_files(folder).value();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{(work / "a.gif").string(), (work / "b.mp4").string(),
                                               (work / "no extension").string()}))
        << folder;
  }
  EXPECT_TRUE(list_files((tmp / "missing").string()).value().empty());
  EXPECT_TRUE(list_files((work / "a.gif").string()).value().empty());
  EXPECT_TRUE(list_files("").value().empty());
}

TEST(WorkFolder, ExistenceChecks) {
  TempFolder tmp;
  write_file(tmp / "f.gif", "x");
  EXPECT_TRUE(file_exists((tmp / "f.gif").string()));
  // Each check also looks at the kind of entry: a folder is not a file here, and below a file is
  // not a folder.
  EXPECT_FALSE(file_exists(tmp.str()));
  EXPECT_FALSE(file_exists((tmp / "none").string()));
  EXPECT_FALSE(file_exists(""));
  EXPECT_TRUE(folder_exists(tmp.str()));
  EXPECT_FALSE(folder_exists((tmp / "f.gif").string()));
}

TEST(WorkFolder, MigrationDestinationIsTheBareNameInTheDataFolder) {
  // Only the part after the last slash of the source is kept, and it is joined to the data folder
  // with a slash.
  EXPECT_EQ(migration_destination(kPhoneData, "/storage/emulated/0/Glyphreel/a.gif"),
            std::string(kPhoneData) + "/a.gif");
  // Without the marker the destination is the source itself (with a doubled slash), so the
  // no-overwrite copy stops there.
  EXPECT_EQ(migration_destination("/internal/files", "/internal/files/a.gif"),
            "/internal/files//a.gif");
}

TEST(WorkFolder, OnlyAnEmptyFolderIsRemoved) {
  TempFolder tmp;
  write_file(tmp / "full" / "a.gif", "x");
  fs::create_directories(tmp / "full" / "sub");
  fs::create_directories(tmp / "empty");
  // Refusal is a false return with the contents untouched. A folder that never existed also gives
  // false, so true means that a folder was really removed.
  EXPECT_FALSE(remove_empty_folder((tmp / "full").string()));
  EXPECT_TRUE(fs::exists(tmp / "full" / "a.gif"));
  EXPECT_TRUE(remove_empty_folder((tmp / "empty").string()));
  EXPECT_FALSE(fs::exists(tmp / "empty"));
  EXPECT_FALSE(remove_empty_folder((tmp / "never").string()));
}

// Joins a bridge to a desktop Java side whose media index can be queried. The declaration order
// matters: java is built from bridge and tmp, and clip from tmp. The clip is only a path until a
// test writes the file.
class MediaScanTest : public ::testing::Test {
 protected:
  TempFolder tmp;
  JavaBridge bridge;
  DesktopJava java{bridge, {tmp / "data"}};
  std::string clip = (tmp / "Glyphreel" / "Glyphreel-20240307090502.mp4").string();
};

TEST_F(MediaScanTest, NoFileMeansNoJavaCallAtAll) {
  fs::create_directories(tmp / "Glyphreel");
  // Three ways of having no file: a path not yet written, a folder and an empty path. The journal
  // must stay empty, so the check has to come before even the first handle is taken.
  for (const auto& path : {clip, (tmp / "Glyphreel").string(), std::string()}) {
    request_media_scan(bridge, path);
    EXPECT_EQ(bridge.journal().size(), 0u) << path;
  }
}

TEST_F(MediaScanTest, AScanTakesTheStepsInOrderAndReleasesInReverse) {
  write_file(clip, "mp4 bytes");
  request_media_scan(bridge, clip);
  EXPECT_EQ(bridge.journal().texts(),
            (std::vector<std::string>{
                "take #1 class org.glyphreel.player.GlyphreelPlayer",
                "org.glyphreel.player.GlyphreelPlayer.currentActivity",
                "take #2 org.glyphreel.player.GlyphreelActivity",
                "org.glyphreel.player.GlyphreelActivity#getApplicationContext()",
                "take #3 android.app.Application",
                "take #4 class android.media.MediaScannerConnection",
                "android.media.MediaScannerConnection.scanFile(<android.app.Application>, {\"" +
                    clip + "\"}, null, null)",
                "release #4 class android.media.MediaScannerConnection",
                "release #3 android.app.Application",
                "release #2 org.glyphreel.player.GlyphreelActivity",
                "release #1 class org.glyphreel.player.GlyphreelPlayer",
            }));
  EXPECT_EQ(bridge.live_handles(), 0u);
  auto entry = java.media_index().value()->find(clip).value();
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->mime_type, "video/mp4");
  EXPECT_EQ(entry->size, 9);
}

TEST_F(MediaScanTest, ABridgeFailureIsNotCaughtAndEveryHandleIsReleasedFirst) {
  write_file(clip, "mp4 bytes");
  struct Case {
    const char* java_class;
    const char* member;
    std::size_t handles_taken;
  };
  const Case cases[] = {
      {"android.media.MediaScannerConnection", "scanFile", 4},
      {"org.glyphreel.player.GlyphreelActivity", "getApplicationContext", 2},
      {"org.glyphreel.player.GlyphreelPlayer", "currentActivity", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    bridge.journal().clear();
    bridge.clear_failures();
    bridge.fail_on(c.java_class, c.member, "java.lang.SecurityException", "denied");
    EXPECT_THROW(request_media_scan(bridge, clip), JavaException);
    EXPECT_EQ(bridge.live_handles(), 0u);
    std::vector<std::uint64_t> taken, released;
    for (const auto& e : bridge.journal().entries()) {
      if (e.kind == JavaJournalEntry::Kind::Take) taken.push_back(e.handle);
      if (e.kind == JavaJournalEntry::Kind::Release) released.push_back(e.handle);
    }
    EXPECT_EQ(taken.size(), c.handles_taken);
    std::reverse(taken.begin(), taken.end());
    EXPECT_EQ(released, taken);
  }
  bridge.clear_failures();
  EXPECT_FALSE(java.media_index().value()->find(clip).value());
}

}  // namespace
}  // namespace gr
