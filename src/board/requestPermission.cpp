/*
 * Opens the settings page through a chain of bridge calls in which each step uses the handle of an
 * earlier one: package name, address, intent, start. A failure anywhere leaves the chain as an
 * exception, which on_enter turns into a log line before finishing.
 */
#include "board/requestPermission.h"

#include <exception>

#include "platform/engine/Log.h"
#include "platform/java/HostActivity.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/JavaNames.h"
#include "platform/java/JavaValue.h"

namespace gr {
namespace {

constexpr std::string_view kCategoryDefault = "android.intent.category.DEFAULT";
// 0x10000000 in hexadecimal, the value of Android's FLAG_ACTIVITY_NEW_TASK.
constexpr std::int32_t kFlagActivityNewTask = 268435456;

void open_settings_page(JavaBridge& bridge) {
  // Locals: released in reverse order of taking on every way out.
  HostActivity host = HostActivity::read(bridge);
  const std::string package = host.activity().call("getPackageName").as_string();
  JavaHandle uri_class = bridge.find_class(java_names::kUri);
  JavaHandle uri = uri_class.call_static_object("fromParts", {JavaData("package"), JavaData(package), nullptr});
  JavaHandle intent = bridge.new_object(java_names::kIntent, {JavaData(java_names::kApplicationDetailsSettings), JavaData(uri)});
  // addCategory and setFlags change the intent and return that same intent; the results are kept
  // only as handles to release, and `intent` is what gets started.
  JavaHandle with_category = intent.call_object("addCategory", {JavaData(kCategoryDefault)});
  JavaHandle with_flags = intent.call_object("setFlags", {JavaData(kFlagActivityNewTask)});
  host.activity().call("startActivity", {JavaData(intent)});
}

}  // namespace

void requestPermission::on_enter() {
  try {
    open_settings_page(JavaBridge::current());
  } catch (const std::exception& e) {
    Log::error(std::string("requestPermission: ") + e.what());
  }
  finish();
}

}  // namespace gr
