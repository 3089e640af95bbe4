/*
 * Exercises the SQLite-backed settings store through its public calls and, for damage, through the
 * bytes of its file. Tests open a store in a TempFolder, write typed values and read them back,
 * often through a second open. Damage tests plant a bad file under StoredSettings::kFileName
 * before opening, then expect a logged error, the old file renamed with a ".corrupt-" suffix and a
 * usable fresh store. The helpers that build damaged files start from a real store and must let it
 * close before reading its bytes.
 */
#include "platform/storage/StoredSettings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <sqlite3.h>
#include <unistd.h>

#include "platform/engine/Log.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

// Matches on the start of the name, so a journal moved along with its store is listed too.
// Directory iteration has no fixed order; a caller that cares which entry comes first must sort.
std::vector<fs::path> moved_aside(const fs::path& folder) {
  std::vector<fs::path> out;
  const std::string prefix = std::string(StoredSettings::kFileName) + ".corrupt-";
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename().string().rfind(prefix, 0) == 0) out.push_back(e.path());
  return out;
}

TEST(StoredSettings, ValuesOfEachKindSurviveAReopen) {
  TempFolder tmp;
  {
    // The inner scope destroys this store before the next open, so the values below have to come
    // from the file and not from the first object.
    auto store = StoredSettings::open(tmp / "data").value();
    EXPECT_TRUE(store.set_string("lib", "tonepatch-release.aar").ok());
    EXPECT_TRUE(store.set_int("permission", 1).ok());
    EXPECT_TRUE(store.set_float("screen", 2.75f).ok());
    // The smallest int is written as a subtraction because 2147483648 does not fit an int, so
    // negating it would not be an int expression.
    EXPECT_TRUE(store.set_int("negative", -2147483647 - 1).ok());
  }
  auto store = StoredSettings::open(tmp / "data").value();
  EXPECT_TRUE(store.has_key("lib"));
  EXPECT_EQ(store.get_string("lib"), "tonepatch-release.aar");
  EXPECT_EQ(store.get_int("permission"), 1);
  EXPECT_FLOAT_EQ(store.get_float("screen"), 2.75f);
  EXPECT_EQ(store.get_int("negative"), -2147483647 - 1);
  EXPECT_EQ(store.file(), tmp / "data" / StoredSettings::kFileName);
}

TEST(StoredSettings, MissingKeysGiveTheFallbackAndDeleteRemoves) {
  TempFolder tmp;
  auto store = StoredSettings::open(tmp.path()).value();
  EXPECT_FALSE(store.has_key("permission"));
  EXPECT_EQ(store.get_int("permission", 7), 7);
  EXPECT_EQ(store.get_string("lib", "none"), "none");
  EXPECT_TRUE(store.set_int("permission", 0).ok());
  EXPECT_TRUE(store.has_key("permission"));  // a stored 0 is present
  EXPECT_TRUE(store.delete_key("permission").ok());
  EXPECT_FALSE(store.has_key("permission"));
  EXPECT_TRUE(store.delete_key("permission").ok());  // deleting an absent key is no error
}

TEST(StoredSettings, AnyTextIsAKeyAndAValue) {
  TempFolder tmp;
  auto store = StoredSettings::open(tmp.path()).value();
  const std::string keys[] = {"", "it's", "x'); DROP TABLE settings; --", "ünï\xe2\x82\xac", "a\nb"};
  // All keys are written before any is read, so two keys that were confused with each other would
  // show up as a wrong value. The quotes in keys and values would break a statement built by
  // pasting text together.
  for (const auto& key : keys) EXPECT_TRUE(store.set_string(key, key + "=value'\"").ok());
  for (const auto& key : keys) EXPECT_EQ(store.get_string(key), key + "=value'\"") << key;
  // The length of 3 is needed: built from the literal alone, the string would stop at the nul and
  // hold just "a".
  EXPECT_TRUE(store.set_string("with nul", std::string("a\0b", 3)).ok());
  EXPECT_EQ(store.get_string("with nul"), std::string("a\0b", 3));
}

TEST(StoredSettings, SettingAnotherKindReplacesAndReadingTheWrongKindWarns) {
  TempFolder tmp;
  auto store = StoredSettings::open(tmp.path()).value();
  EXPECT_TRUE(store.set_string("permission", "yes").ok());
  EXPECT_TRUE(store.set_int("permission", 1).ok());
  EXPECT_EQ(store.get_int("permission"), 1);
  LogCapture log;
  // The second set replaced the text with an int, so reading a string or a float now gives the
  // caller's fallback and no conversion of the 1.
  EXPECT_EQ(store.get_string("permission", "fallback"), "fallback");
  EXPECT_FLOAT_EQ(store.get_float("permission", 0.5f), 0.5f);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "\"permission\" holds int, read as string"));
}

TEST(StoredSettings, ACorruptStoreIsReportedMovedAsideAndReplacedByAFreshOne) {
  TempFolder tmp;
  const fs::path file = tmp / StoredSettings::kFileName;
  const std::string garbage = "this is not an SQLite database, but it is someone's data";
  write_file(file, garbage);
  // SQLite looks for a rollback journal under the database's name plus "-journal". One left in
  // place would sit beside the fresh store as if it belonged to it, so it has to move as well.
  write_file(file.string() + "-journal", "stale journal");
  LogCapture log;
  auto store = StoredSettings::open(tmp.path()).value();

  ASSERT_EQ(log.count(LogLevel::Error), 1u);
  EXPECT_TRUE(log.contains(LogLevel::Error, file.string()));
  auto aside = moved_aside(tmp.path());
  ASSERT_EQ(aside.size(), 2u);  // the store and its journal
  // A name sorts before the same name with more text after it, so aside[0] is the store and
  // aside[1] its journal.
  std::sort(aside.begin(), aside.end());
  EXPECT_EQ(read_file(aside[0]), garbage);
  EXPECT_EQ(aside[1].string(), aside[0].string() + "-journal");

  EXPECT_FALSE(store.has_key("lib"));
  EXPECT_TRUE(store.set_string("lib", "ok").ok());
  EXPECT_EQ(StoredSettings::open(tmp.path()).value().get_string("lib"), "ok");
  EXPECT_EQ(moved_aside(tmp.path()).size(), 2u);  // the fresh store is not moved again
}

// A real store whose pages after the first are overwritten: the header is fine, the content not.
std::string damaged_store_bytes() {
  TempFolder tmp;
  {
    auto store = StoredSettings::open(tmp.path()).value();
    // Sixty values of 300 characters come to 18,000 bytes, so the file reaches well past the first
    // 4096 bytes and the loop below has content to damage.
    for (int i = 0; i < 60; ++i) EXPECT_TRUE(store.set_string("key" + std::to_string(i), std::string(300, 'v')).ok());
  }
  std::string bytes = read_file(tmp / StoredSettings::kFileName);
  // Starting at 4096 spares the header. Every seventh byte is then replaced by the low byte of i *
  // 31: 0 at 4096, 217 at 4103.
  for (std::size_t i = 4096; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(i * 31);
  return bytes;
}

// A store whose header gives a schema format newer than any SQLite reads (99 at byte 44).
std::string unknown_format_store_bytes() {
  TempFolder tmp;
  {
    auto store = StoredSettings::open(tmp.path()).value();
    EXPECT_TRUE(store.set_string("lib", "1").ok());
  }
  std::string bytes = read_file(tmp / StoredSettings::kFileName);
  // The field is four bytes with the highest first, so 99 is 00 00 00 63 in hex. The explicit
  // length keeps the leading nuls, which would otherwise end the string at once.
  bytes.replace(44, 4, std::string("\0\0\0\x63", 4));
  return bytes;
}

// A store whose key index (the third page) names a key its table does not hold: every page
// is well formed, so only a check that compares the index with the table sees it.
std::string mismatched_index_store_bytes() {
  TempFolder tmp;
  {
    auto store = StoredSettings::open(tmp.path()).value();
    EXPECT_TRUE(store.set_string("library", "1").ok());
  }
  std::string bytes = read_file(tmp / StoredSettings::kFileName);
  // The search starts at 8192, where the third page begins, so it skips the key's copy in the
  // table and finds the one in the index.
  const auto at = bytes.find("library", 2 * 4096);
  EXPECT_NE(at, std::string::npos);
  // Offset 6 is the final letter, so "library" becomes "librarz". The length is unchanged, which
  // keeps the page well formed. The check is repeated here because EXPECT_NE does not stop the
  // function.
  if (at != std::string::npos) bytes[at + 6] = 'z';
  return bytes;
}

TEST(StoredSettings, EveryKindOfDamageIsMovedAsideWithTheBytesAsTheyWere) {
  const std::pair<const char*, std::string> fixtures[] = {
      {"text file", "lib=1\npermission=0\n"},
      {"truncated header", std::string("SQLite format", 13)},
      {"header then junk", std::string("SQLite format 3\0", 16) + std::string(5000, '\x7f')},
      {"damaged pages", damaged_store_bytes()},
      {"a format SQLite does not read", unknown_format_store_bytes()},
      {"an index that no longer matches its table", mismatched_index_store_bytes()},
  };
  for (const auto& [name, bytes] : fixtures) {
    SCOPED_TRACE(name);
    TempFolder tmp;
    write_file(tmp / StoredSettings::kFileName, bytes);
    LogCapture log;
    auto store = StoredSettings::open(tmp.path()).value();
    EXPECT_TRUE(log.contains(LogLevel::Error, (tmp / StoredSettings::kFileName).string()));
    auto aside = moved_aside(tmp.path());
    ASSERT_EQ(aside.size(), 1u);
    // The moved file must equal the planted one byte for byte: finding the damage may not alter
    // what someone could still want to recover.
    EXPECT_EQ(read_file(aside[0]), bytes);
    EXPECT_TRUE(store.set_int("permission", 1).ok());
    EXPECT_EQ(store.get_int("permission"), 1);
  }
}

TEST(StoredSettings, ADatabaseWithAnotherLayoutIsNotOursAndIsMovedAside) {
  TempFolder tmp;
  const fs::path file = tmp / StoredSettings::kFileName;
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // SQLite itself accepts this file. Only the columns of its settings table tell it apart from a
  // store, so the layout has to be checked separately from the file's integrity.
  ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE settings (name TEXT); INSERT INTO settings VALUES ('x')",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  LogCapture log;
  auto store = StoredSettings::open(tmp.path()).value();
  EXPECT_TRUE(log.contains(LogLevel::Error, "unexpected table layout"));
  EXPECT_EQ(moved_aside(tmp.path()).size(), 1u);
  EXPECT_TRUE(store.set_int("permission", 1).ok());
  EXPECT_EQ(store.get_int("permission"), 1);
}

TEST(StoredSettings, AFolderThatCannotBeMadeIsAClearError) {
  TempFolder tmp;
  // A regular file stands where a parent folder is needed, so creating "file/data" beneath it must
  // fail.
  write_file(tmp / "file", "x");
  const Result<StoredSettings> store = StoredSettings::open(tmp / "file" / "data");
  ASSERT_FALSE(store.ok());
  EXPECT_NE(store.error().find((tmp / "file" / "data").string()), std::string::npos) << store.error();
}

// A write the disk refuses mid-run (here a file-size limit, as a full disk would) is an error
// naming the file and the key, and the store keeps what it held.
TEST(StoredSettings, AWriteTheDiskRefusesIsAnErrorNamingTheFileAndKeepsTheStore) {
  TempFolder tmp;
  auto store = StoredSettings::open(tmp.path()).value();
  ASSERT_TRUE(store.set_string("lib", "ok").ok());
  const auto size = fs::file_size(tmp / StoredSettings::kFileName);
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the write
  // fail with an error that the store can report.
  void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  // With the limit at the present size the file cannot grow, so a value of 1 << 20 = 1,048,576
  // bytes cannot fit. Only the soft limit is lowered, because a process may raise that back to the
  // hard limit without privileges.
  small.rlim_cur = static_cast<rlim_t>(size);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const Result<void> written = store.set_string("big", std::string(1 << 20, 'b'));
  // The limit and the handler are put back before anything is asserted, since a failing ASSERT
  // returns at once and would leave both in force for later tests.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, old_handler);
  ASSERT_FALSE(written.ok());
  EXPECT_NE(written.error().find((tmp / StoredSettings::kFileName).string() + ": cannot write \"big\""),
            std::string::npos)
      << written.error();
  EXPECT_EQ(store.get_string("lib"), "ok");
  EXPECT_FALSE(store.has_key("big"));
  // A write that fits succeeds on the same object, so the refused one left nothing pending that
  // blocks it.
  EXPECT_TRUE(store.set_string("small", "fits").ok());
}

}  // namespace
}  // namespace gr
