#pragma once
// Places a screen's ads: one native banner at the top or bottom centre, and an interstitial the
// graphs ask for. Drives the ad SDK (AdSdk, the run's single instance).
//
// When first enabled it removes old banners, then requests the banner (`clearAtFirst`) or only
// prepares the SDK; when disabled it removes banners again. A no-fill report from the network
// ("3_ERROR_CODE_NO_FILL", exactly) makes it ask again, at most twice over the component's life.
// The banner is named `instanceName`, or "defaultNativeBanner" when that is empty.
//
// Ad unit ids come from the settings "ad_unit_native" and "ad_unit_interstitial".
#include <cstdint>
#include <string>

#include "platform/engine/Component.h"

namespace gr {

class AdSdk;

class initAds : public Component {
 public:
  std::string instance_name;
  bool top_position = false;
  bool request_at_first = false;
  // How many more times a banner may be asked for again after a no-fill report.
  int retries_left = 2;

  void on_enable() override;
  void on_disable() override;
  void on_destroy() override;

  void remove_banner();
  void initialise();
  void request_native_express_ad_view();
  void destroynow();
  void create_popup();
  void on_native_banner_event(const std::string& event_name, const std::string& message);

  // The SDK, once this component has taken it (null before).
  AdSdk* sdk() const { return sdk_; }

  static constexpr const char* kDefaultBanner = "defaultNativeBanner";

 private:
  void take_sdk();
  std::string banner_name() const;
  Routine show_when_ready();

  AdSdk* sdk_ = nullptr;
  std::uint64_t subscription_ = 0;
  bool first_enable_done_ = false;
};

}  // namespace gr
