// Registration of the online side's components and graph actions with the reflection tables.
#include "online/OnlineTypes.h"

#include <mutex>

#include "online/CopyClipboard.h"
#include "online/GetLinkGif.h"
#include "online/getVersionCode.h"
#include "online/initAds.h"
#include "platform/engine/Reflection.h"
#include "platform/graph/ActionRegistry.h"
#include "platform/graph/GraphTypes.h"

namespace gr {

// Ties the registered strings of the ad component and of the clipboard, link and version actions
// to their C++ members. The strings are separate from the member names, as "topPos" and
// top_position show, so each pair has to be kept together.
void register_online_types() {
  static std::once_flag once;
  // A second call does nothing; if the lambda throws, the flag stays unset and a later call tries
  // again.
  std::call_once(once, [] {
    register_graph_types();
    auto& components = ComponentRegistry::instance();
    components.add<initAds>("initAds")
        .field("instanceName", &initAds::instance_name)
        .field("topPos", &initAds::top_position)
        .field("clearAtFirst", &initAds::request_at_first)
        .op("RemoveBanner", &initAds::RemoveBanner)
        .op("inIt", &initAds::inIt)
        .op("RequestNativeExpressAdView", &initAds::RequestNativeExpressAdView)
        .op("destroynow", &initAds::destroynow)
        .op("createPopup", &initAds::createPopup)
        .op("onNativeBannerEvent", &initAds::onNativeBannerEvent);
    auto& actions = ActionRegistry::instance();
    actions.add<CopyClipboard>("CopyClipboard").param("textCopy", &CopyClipboard::text_to_copy);
    actions.add<GetLinkGif>("GetLinkGif");
    // The version code is marked as an output, unlike the clipboard action's "textCopy", which is
    // an input.
    actions.add<getVersionCode>("getVersionCode")
        .param("versionCode", &getVersionCode::version_code, {.output = true});
  });
}

}  // namespace gr
