/*
 * Checks how a storage root is chosen and laid out: an explicit option wins over the "storage"
 * setting, which wins over a default built from XDG_DATA_HOME or HOME. Storage::choose returns a
 * Result, so success paths read value() and refusals search the text of error(). The default
 * depends on the process environment, which tests share, so changes to it go through ScopedEnv.
 * Cases that need real files or folders work inside a TempFolder.
 */
#include "platform/services/Storage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/services/AppConfig.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Sets (or unsets) an environment variable for one test and restores it afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // The old value is copied into a string first, because the pointer from getenv may no longer
    // be valid once setenv or unsetenv has run.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    // An empty old_ means the variable did not exist, which is not the same as holding "", so it
    // is unset again rather than set to an empty text.
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the string literals passed
  // below do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Storage, DataFolderSitsUnderTheRootAsOnThePhone) {
  // Different spellings of one root must give one folder: in "/srv//phone/./x/.." the doubled
  // slash and "." drop out and "x/.." cancels, leaving /srv/phone.
  const std::pair<const char*, const char*> cases[] = {
      {"/srv/phone", "/srv/phone/Android/data/org.quillon.reels/files"},
      {"/srv/phone/", "/srv/phone/Android/data/org.quillon.reels/files"},
      {"/srv//phone/./x/..", "/srv/phone/Android/data/org.quillon.reels/files"},
      {"/", "/Android/data/org.quillon.reels/files"},
  };
  for (const auto& [root, data] : cases) EXPECT_EQ(Storage(root).data_folder(), data) << root;
  EXPECT_EQ(Storage("rel").root(), fs::current_path() / "rel");
}

TEST(Storage, OptionBeatsSettingBeatsDefault) {
  AppConfig config;
  config.set("storage", "/from/setting");
  EXPECT_EQ(Storage::choose(std::string("/from/option"), config).value().root(), "/from/option");
  EXPECT_EQ(Storage::choose(std::nullopt, config).value().root(), "/from/setting");
  // Set only for the last expectation, the one with neither option nor setting, where the default
  // root is used.
  ScopedEnv xdg("XDG_DATA_HOME", "/xdg");
  EXPECT_EQ(Storage::choose(std::nullopt, AppConfig()).value().root(), "/xdg/glyphreel/storage");
}

TEST(Storage, DefaultRootFollowsXdgThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<std::string> root;  // nullopt: an error
  };
  const Case cases[] = {
      {"/x/data", "/home/u", "/x/data/glyphreel/storage"},
      {"relative/data", "/home/u", "/home/u/.local/share/glyphreel/storage"},  // XDG must be absolute
      {"", "/home/u", "/home/u/.local/share/glyphreel/storage"},
      {nullptr, "/home/u", "/home/u/.local/share/glyphreel/storage"},
      {nullptr, nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    // Both guards end with the loop body, so each row starts from the environment the test was
    // started with.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    const Result<fs::path> root = Storage::default_root();
    if (c.root) {
      EXPECT_EQ(root.value(), *c.root);
    } else {
      // A failed ASSERT returns from the test, yet the guards' destructors still run and restore
      // both variables.
      ASSERT_FALSE(root.ok()) << "expected an error";
      EXPECT_NE(root.error().find("--storage DIR"), std::string::npos);
    }
  }
}

TEST(Storage, EmptyChoicesAreRefusedByName) {
  AppConfig empty_setting;
  empty_setting.set("storage", "");
  // An empty string is an option that was given, unlike std::nullopt, so it is an error and does
  // not fall through to the setting or the default.
  const Result<Storage> empty_option = Storage::choose(std::string(), AppConfig());
  ASSERT_FALSE(empty_option.ok());
  EXPECT_NE(empty_option.error().find("--storage"), std::string::npos);
  const Result<Storage> empty_value = Storage::choose(std::nullopt, empty_setting);
  ASSERT_FALSE(empty_value.ok());
  EXPECT_NE(empty_value.error().find("\"storage\""), std::string::npos);
}

// {"storage": 5} used to become a folder named "5" in the working folder.
TEST(Storage, ASettingThatIsNotTextIsRefusedNotTakenAsAFolderName) {
  TempFolder tmp;
  const auto file = tmp / "settings.json";
  for (const char* value : {"5", "true", "1.5"}) {
    // The value goes in without quotes, so the file holds a JSON number or boolean, such as
    // {"storage": 5}.
    testing::write_file(file, std::string(R"({"storage": )") + value + "}");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    const AppConfig config = AppConfig::load(file, {}).value();
    const Result<Storage> chosen = Storage::choose(std::nullopt, config);
    ASSERT_FALSE(chosen.ok()) << "took " << value << " as a folder";
    EXPECT_NE(chosen.error().find(file.string() + ": \"storage\" must be a string (the storage folder)"),
              std::string::npos) << chosen.error();
  }
  testing::write_file(file, R"({"storage": "5"})");
  // Quoted, the same 5 is text and a valid relative folder; only its last part is compared because
  // the root is made absolute.
  EXPECT_EQ(Storage::choose(std::nullopt, AppConfig::load(file, {}).value()).value().root().filename(), "5");
  AppConfig overridden = AppConfig::load(file, {{"GLYPHREEL_STORAGE", "/from/env"}}).value();
  EXPECT_EQ(Storage::choose(std::nullopt, overridden).value().root(), "/from/env");
}

TEST(Storage, PrepareMakesTheDataFolderAndRefusesAFileAsRoot) {
  TempFolder tmp;
  Storage storage(tmp / "phone");
  ASSERT_TRUE(storage.prepare().ok());
  EXPECT_TRUE(fs::is_directory(storage.data_folder()));
  EXPECT_TRUE(storage.prepare().ok());  // again: nothing to do

  testing::write_file(tmp / "file", "x");
  const Result<void> on_a_file = Storage(tmp / "file").prepare();
  ASSERT_FALSE(on_a_file.ok());
  EXPECT_NE(on_a_file.error().find("is not a folder"), std::string::npos) << on_a_file.error();
}

}  // namespace
}  // namespace gr
