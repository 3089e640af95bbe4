/*
 * Checks that the "streaming_assets" setting selects the assets folder, that the built-in folder
 * is used without it, and that an empty or non-text value gives an error naming the setting.
 */
#include "platform/services/StreamingAssets.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/services/AppConfig.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

using testing::TempFolder;

// Gives an empty string when the choice succeeds, so a wrongly accepted setting fails the caller's
// comparison and error() is read only on a failure.
std::string refusal_of(const AppConfig& config) {
  const Result<StreamingAssets> chosen = StreamingAssets::choose(config);
  return chosen ? std::string() : chosen.error();
}

TEST(StreamingAssets, TheSettingNamesTheFolderAndWithoutItTheBuildsOwnIsUsed) {
  AppConfig config;
  EXPECT_EQ(StreamingAssets::choose(config).value().path(), StreamingAssets(StreamingAssets::built_in()).path());
  config.set("streaming_assets", "/srv/assets/");
  EXPECT_EQ(StreamingAssets::choose(config).value().path(), "/srv/assets");
}

TEST(StreamingAssets, AnEmptyOrNonTextSettingIsRefusedNamingIt) {
  TempFolder tmp;
  AppConfig empty;
  empty.set("streaming_assets", "");
  EXPECT_EQ(refusal_of(empty), "setting \"streaming_assets\" is empty; set it to a folder or remove it");

  const auto file = tmp / "settings.json";
  // The temporary stream closes at the end of this statement, so the text is on file before load
  // reads it.
  std::ofstream(file) << R"({"streaming_assets": 12})";
  const std::string number = refusal_of(AppConfig::load(file, {}).value());
  EXPECT_NE(number.find("\"streaming_assets\" must be a string"), std::string::npos) << number;
}

}  // namespace
}  // namespace gr
