/*
 * Checks how settings are read from a JSON file and from environment variables, which take
 * precedence, and what is said when something is wrong. The environment is passed in as a map, so
 * the variables of the real process play no part in these loads. Loading reports failure through a
 * Result, while setting a bad key in memory throws. A marker value is planted in the files, and
 * the messages and log lines are searched to make sure that it does not turn up in them.
 */
#include "platform/services/AppConfig.h"

#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::write_file;

constexpr const char* kSecret = "c0ffee-client-id-5ecret";

// A settings file as it should be kept: readable by its owner only.
void write_private(const fs::path& file, std::string_view text) {
  // The mode is set after writing and replaces the whole set of bits, so the result does not
  // depend on the umask.
  write_file(file, text);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
}

// A load that succeeds gives a readable placeholder, so a check that expects an error fails with a
// clear text instead of reading an error that is not there.
std::string error_of(const fs::path& file, const AppConfig::Environment& env = {}) {
  const Result<AppConfig> loaded = AppConfig::load(file, env);
  return loaded ? "(no error)" : loaded.error();
}

TEST(AppConfig, EnvironmentOverridesTheFile) {
  TempFolder tmp;
  const auto file = tmp / "settings.json";
  write_private(file, R"({"imgur_client_id": "from-file", "update_host": "updates.example",
                       "ad_retry": 3, "ads_enabled": false, "unused": null})");
  // A variable becomes a key by dropping the prefix and turning the rest to lower case. A name
  // without the prefix is passed over, and one that is nothing but the prefix must not make the
  // load fail.
  const AppConfig config = AppConfig::load(
      file, {{"GLYPHREEL_IMGUR_CLIENT_ID", "from-env"}, {"GLYPHREEL_LIBRARY_DIGEST", "ab12"},
             {"GLYPHREEL_UPDATE_HOST", ""}, {"OTHER_VAR", "x"}, {"GLYPHREEL_", "x"}}).value();
  EXPECT_EQ(config.get("imgur_client_id"), "from-env");
  EXPECT_EQ(config.get("library_digest"), "ab12");
  EXPECT_EQ(config.get("update_host"), "updates.example");  // an empty variable is unset
  // Numbers and booleans are kept as text, and a null counts as if the key were not there.
  EXPECT_EQ(config.get("ad_retry"), "3");
  EXPECT_EQ(config.get("ads_enabled"), "false");
  EXPECT_FALSE(config.has("unused"));
  EXPECT_FALSE(config.has("other_var"));
  EXPECT_EQ(config.file(), file);
}

TEST(AppConfig, RequireSaysWhereToSetAMissingKey) {
  TempFolder tmp;
  write_private(tmp / "s.json", "{}");
  const Result<std::string> missing = AppConfig::load(tmp / "s.json", {}).value().require("ad_unit_banner");
  ASSERT_FALSE(missing.ok());
  const std::string& what = missing.error();
  // The message must name both places where the key can be set: the file that was read and the
  // matching variable.
  EXPECT_NE(what.find((tmp / "s.json").string()), std::string::npos) << what;
  EXPECT_NE(what.find("GLYPHREEL_AD_UNIT_BANNER"), std::string::npos) << what;
}

TEST(AppConfig, BadFilesAreRefusedNamingTheFileButNeverQuotingValues) {
  TempFolder tmp;
  const auto file = tmp / "settings.json";
  // The marker stands close to the fault in these texts, since a message that quotes its
  // surroundings would then show it. The last two numbers are valid JSON in form but too large in
  // either direction.
  const std::pair<std::string, std::string> cases[] = {
      {std::string(R"({"imgur_client_id": ")") + kSecret + "\" \"oops\"}", "not valid JSON (at byte"},
      {std::string(R"({"imgur_client_id": ")") + kSecret, "not valid JSON"},
      {std::string("[\"") + kSecret + "\"]", "one JSON object"},
      {std::string(R"({"hosts": {"update": ")") + kSecret + "\"}}", "\"hosts\" must be a string"},
      {std::string(R"({"Bad-Key": ")") + kSecret + "\"}", "\"Bad-Key\" must be lower case"},
      {std::string(R"({"imgur_client_id": ")") + kSecret + R"(", "ads_fill": 1e999})", "a number too large to read"},
      {std::string(R"({"imgur_client_id": ")") + kSecret + R"(", "ads_fill": -1e999})", "a number too large to read"},
  };
  for (const auto& [text, expected] : cases) {
    write_private(file, text);
    const std::string error = error_of(file);
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find(expected), std::string::npos) << error;
    EXPECT_EQ(error.find(kSecret), std::string::npos) << error;
  }
  // A file that is not there is an error too, not an empty set of settings.
  EXPECT_NE(error_of(tmp / "missing.json").find("cannot read settings file"), std::string::npos);
}

TEST(AppConfig, AReadableFileIsWarnedAboutWithoutItsValues) {
  TempFolder tmp;
  const auto file = tmp / "settings.json";
  write_file(file, std::string(R"({"imgur_client_id": ")") + kSecret + "\"}");
  // Others may read the file now, which draws a warning but does not stop the load.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  // Has to be in place before the load to catch the warning.
  LogCapture log;
  const AppConfig config = AppConfig::load(file, {}).value();
  EXPECT_EQ(config.get("imgur_client_id"), kSecret);
  EXPECT_TRUE(log.contains(LogLevel::Warning, "chmod 600"));
  EXPECT_FALSE(log.contains(kSecret));

  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  // Cleared so that the check below sees just the lines of the second load.
  log.clear();
  EXPECT_TRUE(AppConfig::load(file, {}).ok());
  EXPECT_TRUE(log.lines().empty());
}

TEST(AppConfig, KeysAreCheckedWhenSetInMemory) {
  AppConfig config;
  config.set("storage", "/x");
  EXPECT_EQ(config.get("storage"), "/x");
  // Upper case and the empty string are refused as keys, as such names would not match the form
  // that variables are turned into.
  EXPECT_THROW(config.set("Storage", "/x"), std::invalid_argument);
  EXPECT_THROW(config.set("", "/x"), std::invalid_argument);
  // The reverse of the mapping used when loading: the prefix, then the key in upper case.
  EXPECT_EQ(AppConfig::environment_name("imgur_client_id"), "GLYPHREEL_IMGUR_CLIENT_ID");
}

}  // namespace
}  // namespace gr
