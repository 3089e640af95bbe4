/*
 * Keeps a list of named banners and the timing of one interstitial, journals what is asked of it,
 * and draws house pictures over the screen through a render layer. Showing or reloading a banner
 * goes through fetch_banner(), which updates the list and queues an event for the subscribed
 * handlers. The interstitial needs no ticking: whether it is ready or showing is worked out by
 * comparing the engine's unscaled time with stored deadlines. initialise() has to come before a
 * banner is shown or an interstitial loaded, or the call throws.
 */
#include "platform/ads/AdSdk.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/render/Rasterizer.h"
#include "platform/render/RenderLayer.h"
#include "platform/render/RenderServices.h"
#include "platform/render/RenderTexture.h"
#include "platform/render/Texture2D.h"
#include "platform/services/AppConfig.h"

namespace gr {
namespace {

const char* position_name(AdPosition position) {
  return position == AdPosition::TopCenter ? "top centre" : "bottom centre";
}

// Draws `picture` over `target` into the pixel rectangle `area` (y up), keeping nothing else.
void draw_picture(Bitmap& target, const Texture2D& picture, RectF area) {
  if (area.width <= 0 || area.height <= 0 || picture.width() <= 0 || picture.height() <= 0) return;
  QuadDraw quad;
  quad.rect = {0, 0, static_cast<float>(picture.width()), static_cast<float>(picture.height())};
  // Three corners fix the mapping: the picture's origin, the end of its bottom edge and the end of
  // its left edge land on the same corners of `area`.
  quad.to_target = Affine2::from_corners(quad.rect, {area.x, area.y}, {area.x_max(), area.y},
                                         {area.x, area.y_max()});
  quad.image = &picture.pixels();
  Rasterizer::draw(target, quad);
}

}  // namespace

// The banners and the interstitial, drawn over the screen after every camera.
class AdSdk::Overlay : public RenderLayer {
 public:
  explicit Overlay(AdSdk& sdk) : sdk_(sdk) {}
  // Ads draw over the screen only, never for a camera.
  bool describe_camera(Camera&, const RenderTexture&, DrawList&) override { return true; }
  void draw_overlay(RenderTexture& screen) override {
    if (sdk_.banners_.empty() && !sdk_.interstitial_showing()) return;  // leave the screen untouched
    sdk_.load_pictures();  // on the first ad shown, not when every run starts
    // An interstitial that is showing but has no picture does not hide the banners: they are drawn
    // as usual.
    const bool interstitial = sdk_.interstitial_showing() && sdk_.interstitial_picture_;
    if (!interstitial && (sdk_.banners_.empty() || sdk_.pictures_.empty())) return;  // leave the screen untouched
    Bitmap& pixels = screen.pixels();
    const float w = static_cast<float>(pixels.width());
    const float h = static_cast<float>(pixels.height());
    if (interstitial) {
      draw_picture(pixels, *sdk_.interstitial_picture_, {0, 0, w, h});
      return;
    }
    for (const Banner& banner : sdk_.banners_) {
      // `picture` is a running fetch number, not a bounded index: with 3 pictures, number 4 shows
      // 4 % 3 = 1, the second one. The check for an empty list above keeps the divisor from being
      // zero.
      const Texture2D& picture = *sdk_.pictures_[banner.picture % sdk_.pictures_.size()];
      // Width code 0: the screen's width; height code -3: the picture's aspect at that width.
      const float banner_h = w * static_cast<float>(picture.height()) / static_cast<float>(picture.width());
      // With y up, the offset moves the banner inward from its edge. On a 1080 x 1920 screen a 540
      // x 100 picture is 200 high; with offset 10 its lower edge is at 1920 - 200 - 10 = 1710 at
      // the top, or at 10 at the bottom.
      const float y = banner.position == AdPosition::TopCenter ? h - banner_h - banner.y_offset
                                                                : static_cast<float>(banner.y_offset);
      draw_picture(pixels, picture, {0, y, w, banner_h});
    }
  }

 private:
  AdSdk& sdk_;
};

void AdSdk::load_pictures() {
  if (pictures_loaded_) return;
  // Set before the folder is looked at, so a missing folder is tried once and not again on every
  // frame that has an ad.
  pictures_loaded_ = true;
  std::error_code ec;
  if (settings_.pictures.empty() || !std::filesystem::is_directory(settings_.pictures, ec)) return;
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(settings_.pictures, ec))
    if (entry.is_regular_file(ec) && entry.path().filename().string().starts_with("banner-"))
      files.push_back(entry.path());
  // Directory order is unspecified; sorting makes the turn of the pictures repeatable. It is text
  // order, so "banner-10.png" comes before "banner-2.png".
  std::sort(files.begin(), files.end());
  auto load = [](const std::filesystem::path& file) -> std::shared_ptr<Texture2D> {
    Result<std::shared_ptr<Texture2D>> picture = Texture2D::load_file(file);
    if (!picture) Log::warning("ad SDK: house ad skipped: " + picture.error());
    return picture.value_or(nullptr);
  };
  for (const auto& file : files)
    if (auto picture = load(file)) pictures_.push_back(std::move(picture));
  if (std::filesystem::is_regular_file(settings_.pictures / "interstitial.png", ec))
    interstitial_picture_ = load(settings_.pictures / "interstitial.png");
}

AdSdk::AdSdk(Engine& engine, AdSdkSettings settings) : engine_(engine), settings_(std::move(settings)) {
  overlay_ = std::make_unique<Overlay>(*this);
  // A run without render services still gets the banner list, events and journal; only the drawing
  // is left out.
  if (RenderServices::installed(engine_)) engine_.service<RenderPipeline>().add_layer(*overlay_);
}

// Queued events share ownership of the alive_ flag, so they can still read it after this object is
// gone. The layer is taken out of the pipeline here because overlay_ is destroyed straight
// afterwards.
AdSdk::~AdSdk() {
  *alive_ = false;
  if (RenderServices::installed(engine_)) engine_.service<RenderPipeline>().remove_layer(*overlay_);
}

void AdSdk::initialise(const std::map<std::string, std::string>& properties) {
  note("initialise (" + std::to_string(properties.size()) + " properties)");
  initialised_ = true;
}

// Callers write their journal line before this check, so a refused call still appears in the
// journal.
void AdSdk::require_initialised(const char* operation) const {
  if (!initialised_)
    throw std::logic_error(std::string("ad SDK: ") + operation + " before initialise()");
}

// Ids start at 1, which leaves 0 free to mean "not subscribed", as initAds uses it.
std::uint64_t AdSdk::subscribe_native_banner_events(BannerHandler handler) {
  const std::uint64_t id = next_handler_++;
  handlers_.emplace(id, std::move(handler));
  note("subscribe native banner events");
  return id;
}

void AdSdk::unsubscribe(std::uint64_t id) { handlers_.erase(id); }

void AdSdk::emit(std::string event, std::string message) {
  // Delivered from the queue, after the call that caused it has returned; dropped if the SDK is gone.
  engine_.post([this, alive = alive_, event = std::move(event), message = std::move(message)] {
    if (!*alive) return;
    // A handler may unsubscribe (or subscribe) while the event is delivered: walk a copy.
    const auto handlers = handlers_;
    for (const auto& [id, handler] : handlers) handler(event, message);
  });
}

void AdSdk::remove_all_banners() {
  note("remove all banners");
  banners_.clear();
}

// Takes the banner by value because reload_native_banner() passes an element of the very list that
// is changed here. A banner with a known name is replaced in its place, so the drawing order
// stays. Without fill the list is left alone, and a banner already shown under that name remains.
void AdSdk::fetch_banner(Banner banner) {
  if (!settings_.fill) {
    emit(kBannerFailed, kNoFill);
    return;
  }
  banner.picture = fetches_++;
  if (auto it = find_banner(banner.name); it != banners_.end()) *it = std::move(banner);
  else banners_.push_back(std::move(banner));
  emit(kBannerLoaded, "");
}

std::vector<AdSdk::Banner>::iterator AdSdk::find_banner(const std::string& name) {
  return std::find_if(banners_.begin(), banners_.end(), [&](const Banner& b) { return b.name == name; });
}

void AdSdk::reload_native_banner(const std::string& name) {
  note("reload native banner " + name);
  const auto it = find_banner(name);
  // This return comes before the initialise() check on purpose of order: initAds::remove_banner()
  // clears the list and then reloads the default banner, possibly before anything has prepared the
  // SDK.
  if (it == banners_.end()) return;  // nothing shown under that name: nothing to fetch again
  require_initialised("reload native banner");
  fetch_banner(*it);
}

void AdSdk::remove_native_banner(const std::string& name) {
  note("remove native banner " + name);
  std::erase_if(banners_, [&](const Banner& b) { return b.name == name; });
}

void AdSdk::show_native_banner_relative(const std::string& ad_unit, int width_code, int height_code,
                                        AdPosition position, int y_offset, const std::string& name) {
  note("show native banner " + name + " at " + position_name(position) + " (size " + std::to_string(width_code) +
       " x " + std::to_string(height_code) + ", offset " + std::to_string(y_offset) + ")");
  require_initialised("show native banner");
  fetch_banner(Banner{name, ad_unit, position, y_offset, 0});
}

void AdSdk::load_interstitial(const std::string& ad_unit) {
  note("load interstitial");
  require_initialised("load interstitial");
  (void)ad_unit;
  interstitial_loaded_ = settings_.fill;
  // Loaded at 10.0 s with a delay of 0.5, the ad is ready from 10.5 s. Loading again moves the
  // deadline.
  interstitial_ready_at_ = engine_.time().unscaled_time + settings_.interstitial_delay;
}

bool AdSdk::interstitial_ready() const {
  return interstitial_loaded_ && engine_.time().unscaled_time >= interstitial_ready_at_;
}

void AdSdk::show_interstitial() {
  note("show interstitial");
  if (!interstitial_ready()) return;  // as the SDK does: showing an ad that is not ready does nothing
  // Showing uses up the load, so another show does nothing until load_interstitial() is called
  // again.
  interstitial_loaded_ = false;
  interstitial_until_ = engine_.time().unscaled_time + settings_.interstitial_seconds;
}

bool AdSdk::interstitial_showing() const { return engine_.time().unscaled_time < interstitial_until_; }

Result<std::string> ad_unit_setting(const AppConfig& config, std::string_view key, std::string_view fallback) {
  const std::string unit = config.get(key).value_or(std::string(fallback));
  constexpr std::string_view prefix = "ca-app-pub-";
  auto digits = [&](std::size_t from, std::size_t count) {
    if (unit.size() < from + count) return false;
    return std::all_of(unit.begin() + static_cast<std::ptrdiff_t>(from),
                       unit.begin() + static_cast<std::ptrdiff_t>(from + count),
                       [](char c) { return c >= '0' && c <= '9'; });
  };
  // The prefix has 11 characters, so the slash is expected at index 11 + 16 = 27 and the whole id
  // is 38 long.
  const std::size_t slash = prefix.size() + 16;
  // The length is tested first, which keeps the look at unit[slash] within the string. The
  // fallback passes through the same test as a configured value.
  const bool ok = unit.size() == slash + 1 + 10 && unit.starts_with(prefix) && digits(prefix.size(), 16) &&
                  unit[slash] == '/' && digits(slash + 1, 10);
  if (!ok) return Error{"setting " + std::string(key) + ": not an ad unit id (\"ca-app-pub-\", 16 digits, \"/\", 10 digits)"};
  return unit;
}

Result<AdSdkSettings> ad_sdk_settings(const AppConfig& config, std::filesystem::path pictures) {
  AdSdkSettings settings;
  settings.pictures = std::move(pictures);
  const std::string fill = config.get("ads_fill").value_or("fill");
  // Another spelling is refused rather than taken as one of the two; the interstitial times keep
  // the defaults of AdSdkSettings.
  if (fill == "fill") settings.fill = true;
  else if (fill == "no_fill") settings.fill = false;
  else return Error{"setting ads_fill: expected \"fill\" or \"no_fill\""};
  return settings;
}

}  // namespace gr
