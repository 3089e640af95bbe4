/*
 * Checks how Storage picks its root folder and where the data folder lies below it. choose() takes
 * the option first, then the "storage" setting, then default_root(), which reads XDG_DATA_HOME and
 * HOME; an empty option or setting is an error, not a step to the next source. The tests set those
 * variables through ScopedEnv, because the environment belongs to the whole process.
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
    // getenv returns a pointer into the environment, which setenv may change, so the old value is
    // copied first. If the variable was unset, old_ stays empty and the destructor unsets it again
    // instead of leaving it as empty text.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; the string literals passed
  // here do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Storage, DataFolderSitsUnderTheRootAsOnThePhone) {
  // Roots are normalised before the data folder is added: in /srv//phone/./x/.. the double slash,
  // the dot and the x/.. pair vanish, which leaves /srv/phone.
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
  EXPECT_EQ(Storage::choose(std::string("/from/option"), config).root(), "/from/option");
  EXPECT_EQ(Storage::choose(std::nullopt, config).root(), "/from/setting");
  // Fixing the variable keeps the expected default independent of the account that runs the tests.
  ScopedEnv xdg("XDG_DATA_HOME", "/xdg");
  EXPECT_EQ(Storage::choose(std::nullopt, AppConfig()).root(), "/xdg/glyphreel/storage");
}

TEST(Storage, DefaultRootFollowsXdgThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    std::optional<std::string> root;  // nullopt: an error
  };
  // A null pointer unsets the variable, while "" sets it to empty text. For XDG_DATA_HOME both
  // must lead to the folder under HOME.
  const Case cases[] = {
      {"/x/data", "/home/u", "/x/data/glyphreel/storage"},
      {"relative/data", "/home/u", "/home/u/.local/share/glyphreel/storage"},  // XDG must be absolute
      {"", "/home/u", "/home/u/.local/share/glyphreel/storage"},
      {nullptr, "/home/u", "/home/u/.local/share/glyphreel/storage"},
      {nullptr, nullptr, std::nullopt},
  };
  for (const auto& c : cases) {
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    if (c.root) {
      EXPECT_EQ(Storage::default_root(), *c.root);
    } else {
      try {
        // With no folder to derive a default from, the message has to name the option that gets
        // the user further.
        Storage::default_root();
        ADD_FAILURE() << "expected an error";
      } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("--storage DIR"), std::string::npos);
      }
    }
  }
}

TEST(Storage, EmptyChoicesAreRefusedByName) {
  // A key set to empty text is present, so it must not fall through to the default as a missing
  // key does. The same holds for an empty option against std::nullopt.
  AppConfig empty_setting;
  empty_setting.set("storage", "");
  try {
    Storage::choose(std::string(), AppConfig());
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("--storage"), std::string::npos);
  }
  try {
    Storage::choose(std::nullopt, empty_setting);
    ADD_FAILURE();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("\"storage\""), std::string::npos);
  }
}

// {"storage": 5} used to become a folder named "5" in the working folder.
TEST(Storage, ASettingThatIsNotTextIsRefusedNotTakenAsAFolderName) {
  TempFolder tmp;
  const auto file = tmp / "settings.json";
  // An integer, a boolean and a fraction: get() would give them as plain text such as "5", so the
  // refusal depends on knowing that the JSON value was not a string.
  for (const char* value : {"5", "true", "1.5"}) {
    testing::write_file(file, std::string(R"({"storage": )") + value + "}");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    const AppConfig config = AppConfig::load(file, {});
    try {
      Storage::choose(std::nullopt, config);
      ADD_FAILURE() << "took " << value << " as a folder";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(file.string() + ": \"storage\" must be a string (the storage folder)"),
                std::string::npos) << e.what();
    }
  }
  // In quotes the same 5 is text and a valid folder name, so the JSON type decides and not the
  // look of the value.
  testing::write_file(file, R"({"storage": "5"})");
  EXPECT_EQ(Storage::choose(std::nullopt, AppConfig::load(file, {})).root().filename(), "5");
  // The variable reaches choose() as the "storage" setting, so it beats the file but would still
  // lose to the option.
  AppConfig overridden = AppConfig::load(file, {{"GLYPHREEL_STORAGE", "/from/env"}});
  EXPECT_EQ(Storage::choose(std::nullopt, overridden).root(), "/from/env");
}

TEST(Storage, PrepareMakesTheDataFolderAndRefusesAFileAsRoot) {
  TempFolder tmp;
  Storage storage(tmp / "phone");
  storage.prepare();
  EXPECT_TRUE(fs::is_directory(storage.data_folder()));
  storage.prepare();  // again: nothing to do

  testing::write_file(tmp / "file", "x");
  EXPECT_THROW(Storage(tmp / "file").prepare(), std::runtime_error);
}

}  // namespace
}  // namespace gr
