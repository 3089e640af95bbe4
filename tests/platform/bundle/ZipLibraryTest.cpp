// libzip is not linked: the first bundle opened or written loads it. This executable links the
// bundle library alone (not libzip), so it sees the process as the app does.
#include "platform/bundle/ZipLibrary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/bundle/AssetBundle.h"
#include "support/BundleFixtures.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

TEST(ZipLibrary, LoadsWithTheFirstBundleAndReadsItBack) {
  EXPECT_FALSE(libzip::library().in_process()) << "nothing has touched a bundle yet";

  // An empty bundle is refused before libzip is needed.
  EXPECT_FALSE(AssetBundle::open(std::make_shared<AssetBundle::Bytes>(), "empty").ok());
  EXPECT_FALSE(libzip::library().in_process());

  testing::TempFolder tmp;
  testing::write_bundle(tmp / "fonts", {testing::font_entry("Sans.ttf"), testing::text_entry("read me.txt", "free")});
  EXPECT_TRUE(libzip::library().in_process());

  std::ifstream in(tmp / "fonts", std::ios::binary);
  auto bytes = std::make_shared<AssetBundle::Bytes>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  auto bundle = AssetBundle::open(bytes, "fonts");
  ASSERT_TRUE(bundle.ok()) << bundle.error();
  EXPECT_EQ(bundle.value()->asset_names(), (std::vector<std::string>{"Sans", "read me"}));
  auto font = bundle.value()->load_font("Sans");
  ASSERT_TRUE(font.ok()) << font.error();
}

}  // namespace
}  // namespace gr
