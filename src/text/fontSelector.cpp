/*
 * Launches Android's content chooser through the Java bridge and logs the result's request code.
 * open_font registers a proxy, then builds the intent and starts it; the bridge later calls the
 * proxy's onActivityResult. The component's shared pointer holds the newest proxy.
 */
#include "text/fontSelector.h"

#include "platform/engine/Log.h"
#include "platform/java/HostActivity.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/JavaNames.h"
#include "platform/java/JavaValue.h"

namespace gr {

fontSelector::OnActivityResultCallback::OnActivityResultCallback()
    : StandInObject(std::string(java_names::kAndroidActivity)) {
  // The callback takes three arguments; the third, the result intent, is not read.
  method("onActivityResult", 3, [this](std::span<const JavaData> args) {
    onActivityResult(args[0].as_int(), args[1].as_int());
    return JavaData();
  });
}

void fontSelector::OnActivityResultCallback::onActivityResult(int requestCode, int /*resultCode*/) {
  // Text accumulates without a separator: two results with code 1 give "onActivityResult:
  // 1onActivityResult: 1".
  textbox += "onActivityResult: " + std::to_string(requestCode);
  Log::info(textbox);
}

void fontSelector::open_font() {
  JavaBridge& bridge = JavaBridge::current();
  callback_ = std::make_shared<OnActivityResultCallback>();
  // Registered before the activity starts, so a result finds the proxy in place.
  bridge.register_proxy(std::string(java_names::kAndroidActivity), callback_);

  JavaHandle intent_class = bridge.find_class("android.content.Intent");
  JavaHandle intent = bridge.new_object("android.content.Intent");
  intent.call("setAction", {intent_class.get_static("ACTION_GET_CONTENT").as_string()});
  JavaHandle uri_class = bridge.find_class("android.net.Uri");
  JavaHandle uri = uri_class.call_static_object("parse", {std::string(kContentUri)});
  intent.call("putExtra", {intent_class.get_static("EXTRA_STREAM").as_string(), JavaData(uri)});
  intent.call("setType", {std::string(kMimeType)});

  HostActivity host = HostActivity::read(bridge);
  host.activity().call("startActivityForResult", {JavaData(intent), kRequestCode});
}

}  // namespace gr
