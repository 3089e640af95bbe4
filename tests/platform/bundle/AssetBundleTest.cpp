/*
 * Writes small bundles into a temporary folder, loads them through the cache and checks asset
 * names, font lifetime, cache keys and error texts. A load started with cache.load() is finished
 * by stepping the engine, which the fixture's load() does once; load_now() gives its result
 * without a frame. The last test opens the font bundle among the built-in streaming assets instead
 * of a written one.
 */
#include "platform/bundle/AssetBundle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/bundle/AssetBundleCache.h"
#include "platform/engine/Engine.h"
#include "platform/services/StreamingAssets.h"
#include "support/BundleFixtures.h"
#include "support/TempFolder.h"

namespace gr {
namespace {

using testing::font_entry;
using testing::TempFolder;
using testing::text_entry;
using testing::write_bundle;

// Members are destroyed in reverse order, so the engine and the cache it owns go before the
// temporary folder they read from.
struct Bundles : ::testing::Test {
  TempFolder tmp;
  Engine engine;
  // The engine takes ownership of the cache; this reference is good for as long as the engine
  // lives.
  AssetBundleCache& cache = engine.install_service(std::make_unique<AssetBundleCache>(engine));

  std::string address(const std::string& name) const { return (tmp / name).string(); }
  // Loads in the background; the first look in the next frame waits for the fetch.
  std::shared_ptr<BundleLoad> load(const std::string& addr, std::uint32_t version) {
    auto request = cache.load(addr, version);
    // One step is enough with the default delivery, because that frame waits for the fetch. A
    // cache made with WhenReady needs a loop, as in the real-time test.
    engine.step();
    EXPECT_TRUE(request->done());
    return request;
  }
};

TEST_F(Bundles, AssetsAreNamedByTheirEntryWithoutFolderAndExtension) {
  write_bundle(tmp / "fonts", {font_entry("fonts (1).ttf"), font_entry("deep/fonts (2).otf"),
                               text_entry("licences/DejaVu.txt", "free")});
  auto request = load(address("fonts"), 1);
  ASSERT_TRUE(request->result()) << request->result().error();
  AssetBundle& bundle = *request->result().value();
  // The expected order is alphabetical, not the order of writing: DejaVu was written last and
  // comes first.
  EXPECT_EQ(bundle.asset_names(), (std::vector<std::string>{"DejaVu", "fonts (1)", "fonts (2)"}));
  Result<FontPtr> font = bundle.load_font("fonts (2)");
  ASSERT_TRUE(font) << font.error();
  EXPECT_EQ(font.value()->name, "fonts (2)");
  EXPECT_TRUE(font.value()->has_character('A'));
}

TEST_F(Bundles, FontsOutliveTheUnloadedBundleAndNoneCanBeTakenAfterIt) {
  write_bundle(tmp / "fonts", {font_entry("fonts (1).ttf")});
  auto request = load(address("fonts"), 1);
  AssetBundlePtr bundle = request->result().value();
  FontPtr font = bundle->load_font("fonts (1)").value();
  bundle->unload();
  // Drops only this test's pointer. The request still holds the bundle, which is how the last line
  // can ask the unloaded bundle for a font.
  bundle.reset();
  EXPECT_EQ(font->request_characters("Ab", 20, FontStyle::Normal), 2);
  EXPECT_FALSE(request->result().value()->load_font("fonts (1)"));
}

TEST_F(Bundles, UnusableAssetsAreFailuresNamingTheBundleAndTheAsset) {
  // The first entry has a font's extension but plain text inside, the second is not a font by its
  // extension. With a name that is absent, that makes three different failures below.
  write_bundle(tmp / "fonts", {text_entry("fonts (1).ttf", "not a font at all"), text_entry("readme.txt", "hi")});
  AssetBundlePtr bundle = load(address("fonts"), 1)->result().value();
  struct Case {
    const char* asset;
    const char* says;
  };
  for (const Case& c : {Case{"fonts (1)", "TrueType or OpenType"}, Case{"readme", "is not a font"},
                        Case{"fonts (9)", "has no asset named \"fonts (9)\""}}) {
    Result<FontPtr> font = bundle->load_font(c.asset);
    ASSERT_FALSE(font) << c.asset;
    EXPECT_NE(font.error().find(c.says), std::string::npos) << font.error();
    EXPECT_NE(font.error().find(address("fonts")), std::string::npos) << font.error();
  }
}

TEST_F(Bundles, TheCacheIsKeyedByAddressAndVersion) {
  write_bundle(tmp / "fonts", {font_entry("old.ttf")});
  auto first = load(address("fonts"), 1);
  EXPECT_FALSE(first->from_cache());
  // The key is the address string together with the version, so both have to match a former load.
  EXPECT_TRUE(cache.is_cached(address("fonts"), 1));
  write_bundle(tmp / "fonts", {font_entry("new.ttf")});
  // Same address and version: the cached archive, though the file changed.
  auto again = cache.load(address("fonts"), 1);
  // Done without a step: a cached bundle is there as soon as it is asked for.
  EXPECT_TRUE(again->done());
  EXPECT_TRUE(again->from_cache());
  EXPECT_EQ(again->result().value()->asset_names(), std::vector<std::string>{"old"});
  // Another version fetches anew; so does another address.
  EXPECT_EQ(load(address("fonts"), 2)->result().value()->asset_names(), std::vector<std::string>{"new"});
  // The copy has the same bytes as the version 2 bundle, yet it is fetched, since contents play no
  // part in the key.
  std::filesystem::copy_file(tmp / "fonts", tmp / "copy");
  EXPECT_FALSE(load(address("copy"), 1)->from_cache());
}

TEST_F(Bundles, FailedLoadsSayWhatIsWrongAndAreNotCached) {
  // Begins with the two letters a real zip signature starts with, so a look at those alone would
  // not be enough to refuse it.
  testing::write_file(tmp / "garbage", "PK but not really a zip");
  struct Case {
    std::string address;
    const char* says;
  };
  for (const Case& c : {Case{address("missing"), "cannot open"}, Case{address("garbage"), "not a readable zip archive"},
                        Case{"https://example.invalid/fonts", "only local files"}}) {
    auto request = load(c.address, 1);
    ASSERT_FALSE(request->result()) << c.address;
    EXPECT_NE(request->result().error().find(c.says), std::string::npos) << request->result().error();
    EXPECT_NE(request->result().error().find(c.address), std::string::npos) << request->result().error();
    EXPECT_FALSE(cache.is_cached(c.address, 1));
  }
  // Failed loads must leave the pending count too, not just successful ones.
  EXPECT_EQ(cache.pending(), 0u);
}

TEST_F(Bundles, InRealTimeTheResultArrivesInTheFrameTheFetchEnds) {
  write_bundle(tmp / "fonts", {font_entry("a.ttf")});
  Engine& e = engine;
  // A second cache beside the fixture's. With WhenReady a frame does not wait for the fetch, so
  // the number of frames needed is not known beforehand.
  AssetBundleCache live(e, AssetBundleCache::Delivery::WhenReady);
  auto request = live.load(address("fonts"), 1);
  // Bounded, so a fetch that never ends fails the assertion below instead of hanging the test:
  // 5000 rounds of at least 1 ms are five seconds or more.
  for (int i = 0; i < 5000 && !request->done(); ++i) {
    e.step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(request->done());
  EXPECT_TRUE(request->result()) << request->result().error();
  EXPECT_EQ(live.pending(), 0u);
}

TEST_F(Bundles, AFileAddressIsTheLocalFile) {
  write_bundle(tmp / "fonts", {font_entry("a.ttf")});
  // The prefix must not make the address count as remote, as the https one above does.
  auto request = load("file://" + address("fonts"), 1);
  ASSERT_TRUE(request->result()) << request->result().error();
}

TEST(ShippedFontBundle, HoldsFiveFontsWithArabicAndDevanagariAndTheirLicences) {
  const std::string file = (StreamingAssets::built_in() / "fonts").string();
  Engine engine;
  AssetBundleCache cache(engine);
  Result<AssetBundlePtr> bundle = cache.load_now(file, 1);
  ASSERT_TRUE(bundle) << bundle.error();
  std::vector<FontPtr> fonts;
  for (int k = 1; k <= 5; ++k) {
    // The names count from 1 and the vector from 0, so fonts[3] below is "fonts (4)" and fonts[4]
    // is "fonts (5)".
    Result<FontPtr> font = bundle.value()->load_font("fonts (" + std::to_string(k) + ")");
    ASSERT_TRUE(font) << font.error();
    EXPECT_TRUE(font.value()->has_character('A'));
    fonts.push_back(font.value());
  }
  EXPECT_TRUE(fonts[3]->has_character(U'\u0628'));  // ARABIC LETTER BEH
  EXPECT_TRUE(fonts[4]->has_character(U'\u0915'));  // DEVANAGARI LETTER KA
  EXPECT_TRUE(bundle.value()->contains("fonts-hosny-amiri"));
  EXPECT_TRUE(bundle.value()->contains("fonts-lohit-deva"));
}

}  // namespace
}  // namespace gr
