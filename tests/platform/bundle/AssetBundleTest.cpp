/*
 * Writes zip bundles into a temporary folder, loads them through AssetBundleCache, and checks
 * asset names, fonts, error messages, caching and the frame in which a result arrives. A load is
 * awaited in a coroutine: run_load() starts await_load() as a routine and steps the engine until
 * the routine reports the frame it finished in. The result is written through a reference to the
 * caller's variable. The fixture's cache delivers in the next frame, while some tests build their
 * own with real-time delivery or small limits.
 */
#include "platform/bundle/AssetBundle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include <sys/stat.h>

#include "platform/bundle/AssetBundleCache.h"
#include "platform/engine/BackgroundJobs.h"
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

// Has no behaviour of its own; it gives the load routines a component and an object to belong to.
struct Host : Component {};

struct Bundles : ::testing::Test {
  // Members are built in this order and destroyed in reverse: the engine must exist before the
  // cache, object and component made from it, and the folder is removed only after the engine is
  // gone.
  TempFolder tmp;
  Engine engine;
  AssetBundleCache& cache = engine.install_service(std::make_unique<AssetBundleCache>());
  GameObject& object = engine.create_object("Loader");
  Host& host = object.add_component<Host>();

  std::string address(const std::string& name) const { return (tmp / name).string(); }

  // A routine of `host` that awaits one load of `from` into `into`; returns the number of frames
  // from the start of the load to its end (bounded: a few seconds of real time for a background
  // read).
  static Routine await_load(AssetBundleCache& from, std::string addr, std::uint32_t version,
                            Result<AssetBundlePtr>& into, std::optional<std::int64_t>& done_in) {
    // `addr` is taken by value because the coroutine outlives the call that created it. `into` and
    // `done_in` are references, so what they refer to must live as long as the routine may resume.
    co_await from.load(std::move(addr), version, into);
    // Reached only once the load has delivered, so a set value also serves as the sign of
    // completion.
    done_in = Engine::current()->time().frame_count;
  }
  std::int64_t run_load(AssetBundleCache& from, const std::string& addr, std::uint32_t version,
                        Result<AssetBundlePtr>& into) {
    std::optional<std::int64_t> done_in;
    const std::int64_t started = engine.time().frame_count;
    engine.start_routine({host.id(), object.id(), "Loader"}, await_load(from, addr, version, into, done_in));
    // Stops at the first frame with a result. The short sleep gives a background read real time to
    // progress, and the count keeps a load that never ends from hanging the test.
    for (int i = 0; i < 5000 && !done_in; ++i) {
      engine.step();
      if (!done_in) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(done_in);
    // A load that never finished gives a negative number, which cannot be mistaken for a frame
    // count.
    return done_in.value_or(-1) - started;
  }
  // Loads through the fixture's cache (next-frame delivery): done in the frame after it started.
  Result<AssetBundlePtr> load(const std::string& addr, std::uint32_t version) {
    // Starts as an error, so a load that wrote nothing would show up as a failure.
    Result<AssetBundlePtr> into = Error{"not loaded"};
    EXPECT_EQ(run_load(cache, addr, version, into), 1) << addr;
    return into;
  }
};

TEST_F(Bundles, AssetsAreNamedByTheirEntryWithoutFolderAndExtension) {
  write_bundle(tmp / "fonts", {font_entry("fonts (1).ttf"), font_entry("deep/fonts (2).otf"),
                               text_entry("licences/DejaVu.txt", "free")});
  auto request = load(address("fonts"), 1);
  ASSERT_TRUE(request) << request.error();
  AssetBundle& bundle = *request.value();
  // The names come back sorted, not in archive order, and upper case sorts before lower case,
  // which puts "DejaVu" first.
  EXPECT_EQ(bundle.asset_names(), (std::vector<std::string>{"DejaVu", "fonts (1)", "fonts (2)"}));
  Result<FontPtr> font = bundle.load_font("fonts (2)");
  ASSERT_TRUE(font) << font.error();
  EXPECT_EQ(font.value()->name, "fonts (2)");
  EXPECT_TRUE(font.value()->has_character('A'));
}

TEST_F(Bundles, FontsOutliveTheUnloadedBundleAndNoneCanBeTakenAfterIt) {
  write_bundle(tmp / "fonts", {font_entry("fonts (1).ttf")});
  auto request = load(address("fonts"), 1);
  AssetBundlePtr bundle = request.value();
  FontPtr font = bundle->load_font("fonts (1)").value();
  bundle->unload();
  bundle.reset();
  // Both characters are still rendered, so the font does not depend on the unloaded bundle's data.
  EXPECT_EQ(font->request_characters("Ab", 20, FontStyle::Normal), 2);
  // `request` still holds the same bundle, so it can be asked for a font after unload(); the
  // answer must be a failure.
  EXPECT_FALSE(request.value()->load_font("fonts (1)"));
}

TEST_F(Bundles, UnusableAssetsAreFailuresNamingTheBundleAndTheAsset) {
  // The first entry has a font's extension but plain text inside, so the failure has to come from
  // its content; the second is refused for being another kind of asset.
  write_bundle(tmp / "fonts", {text_entry("fonts (1).ttf", "not a font at all"), text_entry("readme.txt", "hi")});
  AssetBundlePtr bundle = load(address("fonts"), 1).value();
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
  EXPECT_FALSE(cache.is_cached(address("fonts"), 1));
  ASSERT_TRUE(load(address("fonts"), 1));
  EXPECT_TRUE(cache.is_cached(address("fonts"), 1));
  // Overwrites the file in place, so what a load returns now shows whether it came from the cache
  // or from disk.
  write_bundle(tmp / "fonts", {font_entry("new.ttf")});
  // Same address and version: the cached archive, though the file changed.
  EXPECT_EQ(load(address("fonts"), 1).value()->asset_names(), std::vector<std::string>{"old"});
  // Another version reads anew; so does another address.
  EXPECT_EQ(load(address("fonts"), 2).value()->asset_names(), std::vector<std::string>{"new"});
  std::filesystem::copy_file(tmp / "fonts", tmp / "copy");
  // The copy has the same bytes as a bundle already loaded, yet is not cached: the address counts,
  // not the content.
  EXPECT_FALSE(cache.is_cached(address("copy"), 1));
  EXPECT_EQ(load(address("copy"), 1).value()->asset_names(), std::vector<std::string>{"new"});
}

TEST_F(Bundles, FailedLoadsSayWhatIsWrongAndAreNotCached) {
  // Begins with the letters of a zip signature, so a check of the first two bytes would not be
  // enough to refuse it.
  testing::write_file(tmp / "garbage", "PK but not really a zip");
  std::filesystem::create_directories(tmp / "folder");
  ASSERT_EQ(::mkfifo((tmp / "pipe").c_str(), 0600), 0);
  struct Case {
    std::string address;
    const char* says;
  };
  for (const Case& c : {Case{address("missing"), "cannot open"}, Case{address("garbage"), "not a readable zip archive"},
                        Case{"https://example.invalid/fonts", "only local files"},
                        Case{address("folder"), "a folder, not a bundle file"},
                        // A pipe nobody writes to would block the read for ever.
                        Case{address("pipe"), "a pipe, not a bundle file"}}) {
    // load() also expects delivery after exactly one frame, so failures must keep the same timing
    // as successes.
    auto request = load(c.address, 1);
    ASSERT_FALSE(request) << c.address;
    EXPECT_NE(request.error().find(c.says), std::string::npos) << request.error();
    EXPECT_NE(request.error().find(c.address), std::string::npos) << request.error();
    EXPECT_FALSE(cache.is_cached(c.address, 1));
  }
}

TEST_F(Bundles, InRealTimeTheReadIsABackgroundJobAndTheResultArrivesInTheFrameItEnds) {
  write_bundle(tmp / "fonts", {font_entry("a.ttf")});
  AssetBundleCache live(AssetBundleCache::Delivery::WhenReady);
  Result<AssetBundlePtr> into = Error{"not loaded"};
  // The returned frame count is ignored: with real-time delivery it depends on how long the read
  // takes.
  run_load(live, address("fonts"), 1, into);
  EXPECT_TRUE(into) << into.error();
  EXPECT_TRUE(live.is_cached(address("fonts"), 1));
  EXPECT_EQ(engine.background_jobs().running(), 0u);
  // A folder in real time: the same refusal, through the job.
  std::filesystem::create_directories(tmp / "folder");
  // `into` still holds the bundle from the load above, so the refusal has to replace a success.
  run_load(live, address("folder"), 1, into);
  ASSERT_FALSE(into);
  EXPECT_NE(into.error().find("a folder, not a bundle file"), std::string::npos) << into.error();
}

TEST_F(Bundles, ALoadWhoseRoutineIsGoneDropsItsResult) {
  write_bundle(tmp / "fonts", {font_entry("a.ttf")});
  AssetBundleCache live(AssetBundleCache::Delivery::WhenReady);
  // Kept on the heap so that it can be destroyed while the read may still be running; a late write
  // would then hit freed memory.
  auto into = std::make_unique<Result<AssetBundlePtr>>(Error{"not loaded"});
  std::optional<std::int64_t> done;
  engine.start_routine({host.id(), object.id(), "Loader"}, await_load(live, address("fonts"), 1, *into, done));
  object.set_active(false);  // stops the routine while the read may still run
  into.reset();              // and what it would have written into goes
  engine.step();
  // Waits for the read to end, and the step after it gives the engine a frame in which to deliver.
  // `done` must stay empty, as the stopped routine is never resumed.
  engine.background_jobs().wait_all();
  engine.step();
  EXPECT_FALSE(done);
}

TEST_F(Bundles, AFileAddressIsTheLocalFile) {
  write_bundle(tmp / "fonts", {font_entry("a.ttf")});
  auto request = load("file://" + address("fonts"), 1);
  ASSERT_TRUE(request) << request.error();
}

// The bounds are small here; the shipped ones are the same checks with larger numbers.
TEST_F(Bundles, AnArchiveOrAnEntryOverItsBoundIsRefusedNamingTheBound) {
  // Half a megabyte of zeros deflates to a few hundred bytes: a small zip bomb.
  const std::vector<std::uint8_t> zeros(512 * 1024, 0);
  write_bundle(tmp / "bomb", {BundleEntry{"fonts (1).ttf", zeros}, font_entry("fonts (2).ttf")});
  // Shows that the zeros really were compressed: the whole file is smaller than one font plus 64
  // KB, so a limit on the stored size would not catch the entry.
  ASSERT_LT(std::filesystem::file_size(tmp / "bomb"), 64u * 1024 + std::filesystem::file_size(testing::kDejaVuSans));
  // The first number bounds the archive file (4 MB), the second each unpacked entry (64 KB).
  AssetBundleCache bounded(AssetBundleCache::Delivery::NextFrame, BundleLimits{4 << 20, 64 * 1024});
  Result<AssetBundlePtr> into = Error{"not loaded"};
  run_load(bounded, address("bomb"), 1, into);
  // The archive is within its own bound and opens; only taking the oversized entry fails, with its
  // 512 * 1024 = 524288 bytes in the message.
  ASSERT_TRUE(into) << into.error();
  Result<FontPtr> bomb = into.value()->load_font("fonts (1)");
  ASSERT_FALSE(bomb);
  EXPECT_NE(bomb.error().find("unpacks to 524288 bytes, over the limit of 64 KB"), std::string::npos) << bomb.error();
  EXPECT_NE(bomb.error().find(address("bomb")), std::string::npos) << bomb.error();

  // Now the archive itself is over its bound of 1,024 bytes, so the load fails as a whole and
  // nothing is cached.
  AssetBundleCache tiny(AssetBundleCache::Delivery::NextFrame, BundleLimits{1024, 64 * 1024});
  run_load(tiny, address("bomb"), 1, into);
  ASSERT_FALSE(into);
  EXPECT_NE(into.error().find("over the limit of 1 KB"), std::string::npos) << into.error();
  EXPECT_FALSE(tiny.is_cached(address("bomb"), 1));
}

TEST_F(Bundles, AnEntryWhoseChecksumIsWrongIsDamaged) {
  write_bundle(tmp / "fonts", {font_entry("fonts (1).ttf"), font_entry("fonts (2).ttf")});
  // Alters the recorded checksum of one entry. The bundle still loads below, since the mismatch is
  // reported only when that entry is taken.
  testing::change_entry_crc(tmp / "fonts", "fonts (1).ttf");
  auto request = load(address("fonts"), 1);
  ASSERT_TRUE(request) << request.error();
  Result<FontPtr> damaged = request.value()->load_font("fonts (1)");
  ASSERT_FALSE(damaged);
  EXPECT_NE(damaged.error().find("the asset \"fonts (1)\" of the bundle " + address("fonts") + " is damaged"),
            std::string::npos)
      << damaged.error();
  EXPECT_TRUE(request.value()->load_font("fonts (2)")) << "the other entry is sound";
}

TEST(ShippedFontBundle, HoldsFiveFontsWithArabicAndDevanagariAndTheirLicences) {
  const std::string file = (StreamingAssets::built_in() / "fonts").string();
  Engine engine;
  AssetBundleCache cache;
  // load_now() returns the result directly, so no routine or engine step is needed.
  Result<AssetBundlePtr> bundle = cache.load_now(file, 1);
  ASSERT_TRUE(bundle) << bundle.error();
  std::vector<FontPtr> fonts;
  // Names count from 1 but the vector from 0, so fonts[3] below is "fonts (4)" and fonts[4] is
  // "fonts (5)".
  for (int k = 1; k <= 5; ++k) {
    Result<FontPtr> font = bundle.value()->load_font("fonts (" + std::to_string(k) + ")");
    ASSERT_TRUE(font) << font.error();
    EXPECT_TRUE(font.value()->has_character('A'));
    fonts.push_back(font.value());
  }
  EXPECT_TRUE(fonts[3]->has_character(U'\u0628'));  // ARABIC LETTER BEH
  EXPECT_TRUE(fonts[4]->has_character(U'\u0915'));  // DEVANAGARI LETTER KA
  // The licences are entries of the same archive, looked up by name like any other asset.
  EXPECT_TRUE(bundle.value()->contains("fonts-hosny-amiri"));
  EXPECT_TRUE(bundle.value()->contains("fonts-lohit-deva"));
}

}  // namespace
}  // namespace gr
