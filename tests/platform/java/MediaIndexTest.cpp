/*
 * Checks a media index that is kept in a file inside a given folder and maps each path to its
 * type, size and times. Most tests follow one path: open the index, scan a real file in a temp
 * folder, then read the row back with find or list. A scan makes the row match the disk, so it
 * adds, updates or drops it. Other tests cover reopening the index, printing it without creating
 * it, and starting afresh when its file is damaged.
 */
#include "platform/java/desktop/MediaIndex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sstream>

#include "platform/engine/Log.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

using testing::TempFolder;
using testing::write_file;

// Cuts the time to whole seconds, so two readings within one second are equal; comparisons with a
// scan time must therefore allow equality.
std::int64_t now_seconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TEST(MediaIndex, MimeTypeComesFromTheExtensionWithoutRegardToCase) {
  // Only the text after the last dot of the last path part counts: "archive.tar.mp4" is a video,
  // while the dot in "/s/folder.gif/file" belongs to a folder and is ignored. Unknown or absent
  // extensions fall back to application/octet-stream.
  const std::pair<const char*, const char*> cases[] = {
      {"/s/Glyphreel/Glyphreel-20240101120000.mp4", "video/mp4"},
      {"/s/Glyphreel/GifCapture-240101120000.GIF", "image/gif"},
      {"a.JpEg", "image/jpeg"},
      {"a.png", "image/png"},
      {"a.webm", "video/webm"},
      {"/s/no-extension", "application/octet-stream"},
      {"/s/folder.gif/file", "application/octet-stream"},
      {"/s/archive.tar.mp4", "video/mp4"},
      {"/s/trailing.", "application/octet-stream"},
      {"", "application/octet-stream"},
  };
  for (const auto& [path, mime] : cases) EXPECT_EQ(MediaIndex::mime_type_for(path), mime) << path;
}

TEST(MediaIndex, ScanRecordsPathTypeSizeAndTimes) {
  TempFolder tmp;
  const std::string clip = (tmp / "Glyphreel/clip.mp4").string();
  write_file(clip, "12345");
  auto index = MediaIndex::open(tmp / "data").value();
  // Read before the scan so that the recorded scan time can be bracketed from both sides without a
  // fixed tolerance.
  const auto before = now_seconds();
  ASSERT_TRUE(index->scan(clip).ok());
  auto entry = index->find(clip).value();
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->mime_type, "video/mp4");
  EXPECT_EQ(entry->size, 5);
  EXPECT_GE(entry->scanned, before);
  EXPECT_LE(entry->scanned, now_seconds());
  EXPECT_GT(entry->modified, 0);
  EXPECT_TRUE(std::filesystem::exists(tmp / "data" / MediaIndex::kFileName));
}

TEST(MediaIndex, RescanUpdatesAndAMissingFileDropsItsRow) {
  TempFolder tmp;
  const std::string clip = (tmp / "a.gif").string();
  write_file(clip, "GIF89a");
  auto index = MediaIndex::open(tmp.path()).value();
  ASSERT_TRUE(index->scan(clip).ok());
  write_file(clip, "GIF89a and more");
  // A type given by the caller wins over the one the .gif extension would give.
  ASSERT_TRUE(index->scan(clip, std::string("image/x-custom")).ok());
  EXPECT_EQ(index->list().value().size(), 1u);
  // "GIF89a" is 6 bytes and " and more" adds 9, so 15 shows that the second scan measured the file
  // again.
  EXPECT_EQ(index->find(clip).value()->size, 15);
  EXPECT_EQ(index->find(clip).value()->mime_type, "image/x-custom");

  std::filesystem::remove(clip);
  ASSERT_TRUE(index->scan(clip).ok());
  // The lookup succeeds and holds an empty optional: a path without a row is an ordinary answer,
  // not an error.
  EXPECT_FALSE(index->find(clip).value());
  ASSERT_TRUE(index->scan((tmp / "never-there.mp4").string()).ok());  // nothing to drop: no error
  ASSERT_TRUE(index->scan(tmp.str()).ok());                           // a folder is not media
  EXPECT_TRUE(index->list().value().empty());
}

TEST(MediaIndex, PathsAreStoredVerbatimAndKeptAcrossRuns) {
  TempFolder tmp;
  // The quote and the semicolon would break a statement built by pasting the path into its text.
  const std::string odd = (tmp / "it's; DROP TABLE media;--.gif").string();
  const std::string plain = (tmp / "b.mp4").string();
  write_file(odd, "x");
  write_file(plain, "yy");
  {
    // The inner scope closes the first index, so the rows read afterwards come from the file and
    // not from a live object.
    auto index = MediaIndex::open(tmp / "data").value();
    ASSERT_TRUE(index->scan(plain).ok());
    ASSERT_TRUE(index->scan(odd).ok());
  }
  auto index = MediaIndex::open(tmp / "data").value();
  auto entries = index->list().value();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].path, plain);  // ordered by path
  EXPECT_EQ(entries[1].path, odd);

  std::ostringstream listing;
  MediaIndex::write_listing({entries[0]}, listing);
  // A listing line starts with path, type and size separated by tabs; 2 is the size of "yy". The
  // times after them vary, so just the start and the final line break are compared.
  EXPECT_EQ(listing.str().rfind(plain + "\tvideo/mp4\t2\t", 0), 0u) << listing.str();
  EXPECT_EQ(listing.str().back(), '\n');
}

TEST(MediaIndex, PrintingAFolderWithoutAnIndexCreatesNothing) {
  TempFolder tmp;
  std::ostringstream out;
  EXPECT_EQ(MediaIndex::print_index(tmp / "data", out).value(), 0u);
  EXPECT_TRUE(out.str().empty());
  // Reading must leave no trace: neither the index file nor its folder may appear.
  EXPECT_FALSE(std::filesystem::exists(tmp / "data"));

  write_file(tmp / "a.gif", "gif");
  // The index is a temporary that is gone at the end of this statement, before the printing below
  // opens the same folder.
  ASSERT_TRUE(MediaIndex::open(tmp / "data").value()->scan((tmp / "a.gif").string()).ok());
  EXPECT_EQ(MediaIndex::print_index(tmp / "data", out).value(), 1u);
  EXPECT_NE(out.str().find("image/gif"), std::string::npos);
}

TEST(MediaIndex, ACorruptIndexIsReportedAndMovedAsideNotOverwritten) {
  TempFolder tmp;
  const auto file = tmp / MediaIndex::kFileName;
  const std::string garbage(4096, 'G');
  write_file(file, garbage);
  // The capture has to exist before open, because the damage is logged while the index is being
  // opened.
  LogCapture log;
  auto index = MediaIndex::open(tmp.path()).value();
  EXPECT_TRUE(log.contains(LogLevel::Error, file.string()));
  EXPECT_TRUE(index->list().value().empty());

  int aside = 0;
  for (const auto& entry : std::filesystem::directory_iterator(tmp.path())) {
    const std::string name = entry.path().filename().string();
    // The part after ".corrupt-" is not fixed, so the set-aside copy is found by its prefix and
    // then compared byte for byte with the damaged content.
    if (name.rfind(std::string(MediaIndex::kFileName) + ".corrupt-", 0) == 0) {
      ++aside;
      EXPECT_EQ(testing::read_file(entry.path()), garbage);
    }
  }
  EXPECT_EQ(aside, 1);
}

}  // namespace
}  // namespace gr
