// Registration of the online side's components and graph actions with the reflection tables.
#include "online/OnlineRegistration.h"

#include <mutex>

#include "online/CopyClipboard.h"
#include "online/GetJsonURL.h"
#include "online/GetLinkGif.h"
#include "online/WWWPOSTMobile.h"
#include "online/checkUpdate.h"
#include "online/getVersionCode.h"
#include "online/initAds.h"
#include "online/testgif.h"
#include "online/upGif.h"
#include "platform/engine/Reflection.h"
#include "platform/graph/ActionRegistry.h"
#include "platform/graph/GraphRegistration.h"
#include "platform/graph/StateGraph.h"
#include "platform/ui/Text.h"

namespace gr {

// Fills the component and action tables, tying each registered string to a C++ member. The strings
// are independent of the member names ("clearAtFirst" is request_at_first, "nameApp" is names), so
// a member can be renamed freely, while changing a string changes the name that lookups must use.
void register_online_types() {
  static std::once_flag once;
  // Repeated or concurrent calls register once, and a concurrent caller waits until the tables are
  // filled. If the lambda throws, the flag stays unset and the next call runs it again from the
  // start.
  std::call_once(once, [] {
    // The graph's own types are registered before the first online type is added.
    register_graph_types();
    auto& components = ComponentRegistry::instance();
    components.add<initAds>("initAds")
        .field("instanceName", &initAds::instance_name)
        .field("topPos", &initAds::top_position)
        .field("clearAtFirst", &initAds::request_at_first)
        .op("RemoveBanner", &initAds::remove_banner)
        .op("inIt", &initAds::initialise)
        .op("RequestNativeExpressAdView", &initAds::request_native_express_ad_view)
        .op("destroynow", &initAds::destroynow)
        .op("createPopup", &initAds::create_popup)
        .op("onNativeBannerEvent", &initAds::on_native_banner_event);
    // The registered names and the members differ widely here: "behaviour" is the graph,
    // "urlInput" the relay address and "linkEmbed" the reply text. Check the pairs one by one when
    // editing them.
    components.add<upGif>("upGif")
        .field("behaviour", &upGif::graph)
        .field("urlInput", &upGif::relay_address)
        .field("linkEmbed", &upGif::reply_text)
        .field("noticeLog", &upGif::notice)
        .field("uploading", &upGif::uploading)
        .field("sliDer", &upGif::progress_bar)
        .field("sliderFSM", &upGif::progress_bar_graph)
        .op("UploadFileCo", &upGif::upload_file);
    // The operation has the same name as the one on upGif, but each entry binds the method of its
    // own class.
    components.add<testgif>("testgif")
        .field("localFileName", &testgif::file)
        .op("UploadFileCo", &testgif::upload_file);
    auto& actions = ActionRegistry::instance();
    // Only "versionNew" is marked as an output, since the action writes it after parsing the
    // reply; the other values are read, and the events are fired. "urlPost" supplies the address
    // when the settings give none.
    actions.add<checkUpdate>("checkUpdate")
        .param("urlPost", &checkUpdate::service_address)
        .param("packID", &checkUpdate::package_id)
        .param("versionOld", &checkUpdate::installed_version)
        .param("versionNew", &checkUpdate::newest_version, {.output = true})
        .param("updateNow", &checkUpdate::update_now)
        .param("noUpdate", &checkUpdate::no_update)
        .param("failed", &checkUpdate::failed);
    // "result" and "iconURL" are registered although the action does not touch them. The method
    // is_app_installed is registered too, so it can be reached by name as well as from C++.
    actions.add<GetJsonURL>("GetJsonURL")
        .param("inputUrl", &GetJsonURL::catalogue_address)
        .param("done", &GetJsonURL::done)
        .param("fail", &GetJsonURL::fail)
        .param("nameApp", &GetJsonURL::names)
        .param("targetParent", &GetJsonURL::list_container)
        .param("buttonTemplate", &GetJsonURL::button_template)
        .param("result", &GetJsonURL::result)
        .param("iconURL", &GetJsonURL::icon_addresses)
        .op("IsAppInstalled", &GetJsonURL::is_app_installed);
    // The parameters marked as outputs are the ones the action sets while the request runs and
    // when the reply is stored. "audioType" is registered with field rather than param because its
    // member is a plain std::string, not a graph parameter.
    actions.add<WWWPOSTMobile>("WWWPOSTMobile")
        .param("url", &WWWPOSTMobile::url)
        .param("postKeys", &WWWPOSTMobile::post_keys)
        .param("postValues", &WWWPOSTMobile::post_values)
        .param("storeText", &WWWPOSTMobile::store_text, {.output = true})
        .param("storeTexture", &WWWPOSTMobile::store_texture, {.output = true})
        .param("storeAudio", &WWWPOSTMobile::store_audio, {.output = true})
        .param("audio3d", &WWWPOSTMobile::positional_audio)
        .param("audioStream", &WWWPOSTMobile::streamed_audio)
        .field("audioType", &WWWPOSTMobile::audio_type)
        .param("errorString", &WWWPOSTMobile::error_text, {.output = true})
        .param("progress", &WWWPOSTMobile::progress, {.output = true})
        .param("isDone", &WWWPOSTMobile::is_done)
        .param("isError", &WWWPOSTMobile::is_error);
    actions.add<CopyClipboard>("CopyClipboard").param("textCopy", &CopyClipboard::text_to_copy);
    // No parameters: the action finishes on entry and reads nothing.
    actions.add<GetLinkGif>("GetLinkGif");
    actions.add<getVersionCode>("getVersionCode")
        .param("versionCode", &getVersionCode::version_code, {.output = true});
  });
}

}  // namespace gr
