#pragma once
// The mobile ad SDK on the desktop: one instance for the whole run (an engine service), serving
// house ads from the app's own pictures. It never goes on the network.
//
//   initialise(properties)                  must come first; banners and interstitials need it
//   subscribe_native_banner_events(handler) handler(event name, message) for every banner event
//   show_native_banner_relative(unit, width code, height code, position, y offset, name)
//                                           fetches and shows the banner `name` at the top or bottom
//                                           centre; width 0 spans the screen, height -3 keeps the
//                                           picture's aspect (the SDK's "automatic" codes)
//   reload_native_banner(name)              fetches the named banner again (when it is shown)
//   remove_native_banner(name)              removes the named banner; an unknown name does nothing
//   remove_all_banners()
//   load_interstitial(unit) / interstitial_ready() / show_interstitial()
//
// Fill: whether the network "has an ad" comes from the settings (AdSdkSettings::fill). A fetched
// banner reports "onNativeBannerLoaded" with the message "", one without fill reports
// "onNativeBannerFailedToLoad" with "3_ERROR_CODE_NO_FILL" and is not shown. Events arrive on the
// main thread through the engine's queue, never from inside the call that caused them, as a real
// SDK's callbacks do. An interstitial becomes ready `interstitial_delay` seconds of real time
// after it was loaded (with fill; never without) and, shown, covers the screen for
// `interstitial_seconds`.
//
// Banners and the interstitial are drawn over the screen after every camera (a render layer).
// Everything asked of the SDK is journalled (journal()), so tests and the CLI see what the app did.
// Main thread only.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Result.h"

namespace gr {

class AppConfig;
class Engine;
class Texture2D;

struct AdSdkSettings {
  bool fill = true;
  double interstitial_delay = 0.5;    // seconds of real time from load to ready
  double interstitial_seconds = 3.0;  // how long a shown interstitial covers the screen
  // Folder of house-ad pictures: banner-*.png (taken in turn), interstitial.png; may be empty.
  std::filesystem::path pictures;
};

enum class AdPosition { TopCenter, BottomCenter };

class AdSdk {
 public:
  using BannerHandler = std::function<void(const std::string& event, const std::string& message)>;

  static constexpr const char* kNoFill = "3_ERROR_CODE_NO_FILL";
  static constexpr const char* kBannerLoaded = "onNativeBannerLoaded";
  static constexpr const char* kBannerFailed = "onNativeBannerFailedToLoad";

  AdSdk(Engine& engine, AdSdkSettings settings);
  ~AdSdk();
  AdSdk(const AdSdk&) = delete;
  AdSdk& operator=(const AdSdk&) = delete;

  void initialise(const std::map<std::string, std::string>& properties = {});
  bool initialised() const { return initialised_; }

  // Returns an id for unsubscribe().
  std::uint64_t subscribe_native_banner_events(BannerHandler handler);
  void unsubscribe(std::uint64_t id);

  void remove_all_banners();
  void reload_native_banner(const std::string& name);
  void remove_native_banner(const std::string& name);
  void show_native_banner_relative(const std::string& ad_unit, int width_code, int height_code,
                                   AdPosition position, int y_offset, const std::string& name);

  void load_interstitial(const std::string& ad_unit);
  bool interstitial_ready() const;
  void show_interstitial();
  bool interstitial_showing() const;

  struct Banner {
    std::string name;
    std::string ad_unit;
    AdPosition position = AdPosition::BottomCenter;
    int y_offset = 0;
    std::size_t picture = 0;  // index into the house-ad pictures
  };
  // The banners on screen, in the order they were shown.
  const std::vector<Banner>& banners() const { return banners_; }
  const std::vector<std::string>& journal() const { return journal_; }

 private:
  class Overlay;
  void require_initialised(const char* operation) const;
  void fetch_banner(Banner banner);
  std::vector<Banner>::iterator find_banner(const std::string& name);
  // Reads the house-ad pictures the first time an ad is drawn.
  void load_pictures();
  void emit(std::string event, std::string message);
  void note(std::string line) { journal_.push_back(std::move(line)); }

  Engine& engine_;
  AdSdkSettings settings_;
  bool initialised_ = false;
  std::map<std::uint64_t, BannerHandler> handlers_;
  std::uint64_t next_handler_ = 1;
  std::vector<Banner> banners_;
  std::vector<std::shared_ptr<Texture2D>> pictures_;  // banner-*.png, in name order
  std::shared_ptr<Texture2D> interstitial_picture_;    // interstitial.png
  bool pictures_loaded_ = false;
  std::size_t fetches_ = 0;
  bool interstitial_loaded_ = false;
  double interstitial_ready_at_ = 0;  // unscaled engine time
  double interstitial_until_ = -1;    // unscaled engine time the shown interstitial ends
  std::unique_ptr<Overlay> overlay_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::vector<std::string> journal_;
};

// An ad unit id from the setting `key` (or `fallback` when it is not set), checked to have the
// network's form: "ca-app-pub-", sixteen digits, "/", ten digits. The error names the setting
// (never its value) when it has another form.
Result<std::string> ad_unit_setting(const AppConfig& config, std::string_view key, std::string_view fallback);
inline constexpr std::string_view kNativeAdUnitKey = "ad_unit_native";
inline constexpr std::string_view kInterstitialAdUnitKey = "ad_unit_interstitial";
// The network's public test units, so a run without settings shows test ads only.
inline constexpr std::string_view kTestNativeAdUnit = "ca-app-pub-3940256099942544/2247696110";
inline constexpr std::string_view kTestInterstitialAdUnit = "ca-app-pub-3940256099942544/1033173712";

// The ad SDK settings from the configuration: "ads_fill" ("fill", the default, or "no_fill") and
// the pictures under `pictures`. The error names the setting for another value.
Result<AdSdkSettings> ad_sdk_settings(const AppConfig& config, std::filesystem::path pictures);

}  // namespace gr
