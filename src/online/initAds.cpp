#include "online/initAds.h"

#include <stdexcept>

#include "platform/ads/AdSdk.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/services/AppConfig.h"

namespace gr {

void initAds::on_enable() {
  if (first_enable_done_) return;
  first_enable_done_ = true;
  remove_banner();
  if (request_at_first) request_native_express_ad_view();
  else initialise();
}

void initAds::on_disable() { remove_banner(); }

void initAds::on_destroy() {
  // The SDK outlives the screen: its events must not reach a component that is gone.
  if (sdk_ && subscription_) sdk_->unsubscribe(subscription_);
  subscription_ = 0;
}

namespace {

// An ad unit setting of the wrong form stops the call with an error in the log, naming the setting.
std::string ad_unit(const AppConfig& config, std::string_view key, std::string_view fallback) {
  Result<std::string> unit = ad_unit_setting(config, key, fallback);
  if (!unit) throw std::runtime_error(unit.error());
  return std::move(unit).value();
}

}  // namespace

// An empty instance_name falls back to the shared default name.
std::string initAds::banner_name() const { return instance_name.empty() ? kDefaultBanner : instance_name; }

void initAds::take_sdk() {
  if (sdk_) return;
  sdk_ = &engine().service<AdSdk>();
  sdk_->initialise();
}

void initAds::remove_banner() {
  // The SDK is one instance for the whole app; removing banners needs no preparation.
  AdSdk& sdk = engine().service<AdSdk>();
  sdk.remove_all_banners();
  sdk.reload_native_banner(kDefaultBanner);
}

void initAds::initialise() {
  take_sdk();
  // One subscription per component: preparing again must not deliver every event twice.
  if (!subscription_)
    subscription_ = sdk_->subscribe_native_banner_events(
        [this](const std::string& event, const std::string& message) { on_native_banner_event(event, message); });
}

void initAds::request_native_express_ad_view() {
  if (!sdk_) initialise();
  const std::string unit = ad_unit(engine().service<AppConfig>(), kNativeAdUnitKey, kTestNativeAdUnit);
  sdk_->show_native_banner_relative(unit, 0, -3, top_position ? AdPosition::TopCenter : AdPosition::BottomCenter,
                                    0, banner_name());
  Log::info(top_position ? "start native top" : "start native bottom");
}

void initAds::on_native_banner_event(const std::string& event_name, const std::string& message) {
  Log::info(event_name + " " + message);
  if (message != AdSdk::kNoFill) return;
  if (retries_left <= 0) return;
  --retries_left;
  sdk_->remove_all_banners();
  sdk_->remove_native_banner(kDefaultBanner);
  sdk_->remove_native_banner(instance_name);
  request_native_express_ad_view();
}

void initAds::destroynow() {
  if (!sdk_) return;
  sdk_->remove_all_banners();
  sdk_->remove_native_banner(kDefaultBanner);
  sdk_->remove_native_banner(instance_name);
}

void initAds::create_popup() {
  take_sdk();
  sdk_->load_interstitial(
      ad_unit(engine().service<AppConfig>(), kInterstitialAdUnitKey, kTestInterstitialAdUnit));
  start_routine(show_when_ready());
}

Routine initAds::show_when_ready() {
  // The predicate captures the SDK pointer itself, not this component.
  AdSdk* sdk = sdk_;
  auto ready = [sdk] { return sdk->interstitial_ready(); };
  co_await until(ready);
  sdk->show_interstitial();
}

}  // namespace gr
