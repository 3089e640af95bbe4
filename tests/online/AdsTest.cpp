/*
 * Runs the initAds component against the AdSdk service in a headless engine. A fixture installs
 * the SDK, load() builds a one-object scene from a case's fields, and frames are run so that
 * requests and the SDK's reports can pass between the two. The outcome is read from the SDK's
 * banner list and journal or from the component's retries_left. The ad unit test at the end needs
 * no engine, only an AppConfig.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "OnlineFixture.h"
#include "online/initAds.h"
#include "platform/ads/AdSdk.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/render/Screen.h"
#include "platform/services/AppConfig.h"
#include "support/SceneLoading.h"

namespace gr {
namespace {

struct Ads : testing::OnlineFixture {
  explicit Ads(const std::string& settings = "{}") : OnlineFixture(settings) {
    // The settings text has to reach the base class first: the AppConfig read here is the one the
    // base has just installed.
    AdSdkSettings sdk_settings = ad_sdk_settings(engine.service<AppConfig>(), GLYPHREEL_SOURCE_DIR "/assets/ads").value();
    // The engine owns the SDK; the pointer kept is only borrowed and is good for as long as the
    // engine holds the service.
    sdk = &engine.install_service(std::make_unique<AdSdk>(engine, sdk_settings));
  }
  AdSdk* sdk = nullptr;

  // Splices `fields` into the scene as raw JSON, so it must be a whole object, "{}" at the least.
  // No frame is run here; tests run their own.
  initAds& load(const std::string& fields, bool enabled = true) {
    testing::load_scene_text(engine, R"({"objects": [{"name": "Screen", "components": [{"type": "initAds", "enabled": )" +
                                       std::string(enabled ? "true" : "false") + R"(, "fields": )" + fields + "}]}]}",
                             "ads.json");
    return *engine.find_object("Screen")->get_component<initAds>();
  }
  // Matches by prefix: "show native banner" counts requests for any name, "show native banner
  // home" only those whose name starts with home.
  std::size_t journal_count(const std::string& prefix) const {
    const auto& j = sdk->journal();
    return static_cast<std::size_t>(
        std::count_if(j.begin(), j.end(), [&](const std::string& line) { return line.starts_with(prefix); }));
  }
};

struct AdsWithoutFill : Ads {
  AdsWithoutFill() : Ads(R"({"ads_fill": "no_fill"})") {}
};

TEST_F(Ads, AnEmptyInstanceNameShowsRemovesAndRequestsTheDefaultBanner) {
  initAds& ads = load(R"({"instanceName": "", "topPos": true, "clearAtFirst": true})");
  engine.run(2);
  ASSERT_EQ(sdk->banners().size(), 1u);
  EXPECT_EQ(sdk->banners()[0].name, "defaultNativeBanner");
  EXPECT_EQ(sdk->banners()[0].position, AdPosition::TopCenter);

  ads.set_enabled(false);  // RemoveBanner: every banner goes, then the default one is reloaded
  EXPECT_TRUE(sdk->banners().empty());
  EXPECT_EQ(sdk->journal().back(), "reload native banner defaultNativeBanner");

  // The component is still disabled here; a direct call shows the default banner all the same.
  ads.request_native_express_ad_view();
  ASSERT_EQ(sdk->banners().size(), 1u);
  EXPECT_EQ(sdk->banners()[0].name, "defaultNativeBanner");
}

TEST_F(Ads, WithoutClearAtFirstTheSdkIsOnlyPrepared) {
  LogCapture log;
  initAds& ads = load(R"({"instanceName": "home", "clearAtFirst": false})");
  engine.run(2);
  EXPECT_TRUE(sdk->initialised());
  EXPECT_EQ(ads.sdk(), sdk);
  EXPECT_TRUE(sdk->banners().empty());
  ads.request_native_express_ad_view();
  // The scene leaves topPos out, and the banner goes to the bottom.
  EXPECT_EQ(sdk->banners()[0].position, AdPosition::BottomCenter);
  EXPECT_TRUE(log.contains("start native bottom"));
}

TEST_F(AdsWithoutFill, ThreeNoFillReportsInARowLeadToTwoNewRequests) {
  LogCapture log;
  load(R"({"instanceName": "home", "clearAtFirst": true})");
  // Enough frames for three rounds of request and report; the third report finds retries_left used
  // up, so no fourth request follows.
  engine.run(8);
  EXPECT_EQ(journal_count("show native banner home"), 3u);  // the first request and two more
  const auto lines = log.texts(LogLevel::Info);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "onNativeBannerFailedToLoad 3_ERROR_CODE_NO_FILL"), 3);
  EXPECT_TRUE(sdk->banners().empty());
}

TEST_F(Ads, OnlyTheExactNoFillMessageIsActedOn) {
  initAds& ads = load(R"({"instanceName": "home"})");
  engine.run(1);
  // One extra leading letter, lower case, one trailing space and no text at all: the comparison is
  // of the whole message, case included.
  for (const char* message : {"x3_ERROR_CODE_NO_FILL", "3_error_code_no_fill", "3_ERROR_CODE_NO_FILL ", ""}) {
    ads.on_native_banner_event("onNativeBannerFailedToLoad", message);
    EXPECT_EQ(journal_count("show native banner"), 0u) << message;
  }
  EXPECT_EQ(ads.retries_left, 2);
  // The event name plays no part: "anything" with the exact message spends a retry, 2 to 1, and
  // sends a request.
  ads.on_native_banner_event("anything", AdSdk::kNoFill);
  EXPECT_EQ(journal_count("show native banner"), 1u);
  EXPECT_EQ(ads.retries_left, 1);
}

TEST_F(Ads, DestroyNowBeforeAnySdkUseDoesNothing) {
  initAds& ads = load("{}", /*enabled=*/false);
  ads.destroynow();
  EXPECT_TRUE(sdk->journal().empty());
  EXPECT_FALSE(sdk->initialised());
}

TEST_F(AdsWithoutFill, PreparingAgainDeliversEachEventOnce) {
  initAds& ads = load(R"({"instanceName": "home"})");  // prepared when first enabled
  engine.run(1);
  ads.initialise();
  ads.initialise();
  ads.request_native_express_ad_view();
  engine.run(1);  // the no-fill report arrives: one retry spent, not three
  // Handlers added anew by each of the three preparations would have spent more than one retry on
  // this single report.
  EXPECT_EQ(ads.retries_left, 1);
}

TEST_F(Ads, APopupIsShownOnceTheInterstitialIsReady) {
  initAds& ads = load(R"({"instanceName": "home"})");
  engine.run(1);
  ads.create_popup();
  engine.run(5);  // 1/6 s: not ready yet
  EXPECT_EQ(journal_count("show interstitial"), 0u);
  // Now 35 frames have passed, about 1.17 s at 30 frames a second; the popup asked for earlier
  // appears without a second call.
  engine.run(30);
  EXPECT_EQ(journal_count("show interstitial"), 1u);
  EXPECT_TRUE(sdk->interstitial_showing());
}

TEST_F(Ads, TheBannerIsDrawnAcrossTheTopOfTheScreen) {
  load(R"({"instanceName": "home", "topPos": true, "clearAtFirst": true})");
  engine.run(2);
  engine.service<RenderPipeline>().render_frame();
  const Bitmap& screen = engine.service<Screen>().framebuffer()->pixels();
  // Row 0 is the bottom of the bitmap, so height - 5 lies near the top edge. The black pixel at
  // row 5 shows that the banner does not fill the screen.
  const Rgba8 top = screen.at(screen.width() / 2, screen.height() - 5);
  const Rgba8 bottom = screen.at(screen.width() / 2, 5);
  EXPECT_NE(top, (Rgba8{0, 0, 0, 255}));
  EXPECT_EQ(bottom, (Rgba8{0, 0, 0, 255}));
}

TEST(AdUnits, OnlyTheNetworksFormIsAcceptedAndTheValueIsNeverInTheMessage) {
  AppConfig config;
  // With nothing set, the default passed in comes back.
  EXPECT_EQ(ad_unit_setting(config, kNativeAdUnitKey, kTestNativeAdUnit).value(), kTestNativeAdUnit);
  // In turn: numbers that are too short, a dash for the slash, a wrong prefix, and a letter among
  // the digits.
  for (const char* bad : {"ca-app-pub-123/456", "ca-app-pub-3940256099942544-2247696110",
                          "xx-app-pub-3940256099942544/2247696110", "ca-app-pub-39402560999425a4/2247696110"}) {
    config.set("ad_unit_native", bad);
    const Result<std::string> unit = ad_unit_setting(config, kNativeAdUnitKey, kTestNativeAdUnit);
    ASSERT_FALSE(unit.ok()) << bad;
    EXPECT_NE(unit.error().find("ad_unit_native"), std::string::npos);
    EXPECT_EQ(unit.error().find(bad), std::string::npos);
  }
}

}  // namespace
}  // namespace gr
