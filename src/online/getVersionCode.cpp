/*
 * Walks from the host activity to its package manager and package info over the Java bridge to
 * fetch the app's version code, within a single on_enter call.
 */
#include "online/getVersionCode.h"

#include "platform/engine/Log.h"
#include "platform/java/HostActivity.h"
#include "platform/java/JavaException.h"
#include "platform/java/JavaValue.h"

namespace gr {

void getVersionCode::on_enter() {
  try {
    HostActivity host = HostActivity::read(JavaBridge::current());
    JavaHandle package_manager = host.activity().call_object("getPackageManager");
    const std::string package_name = host.activity().call("getPackageName").as_string();
    JavaHandle info = package_manager.call_object("getPackageInfo", {JavaData(package_name), JavaData(0)});
    version_code.set(info.get_field("versionCode").as_int());
  } catch (const JavaException& e) {
    Log::error(std::string("getVersionCode: cannot read the version code: ") + e.what());
  }
  // Outside the try, so a caught JavaException still finishes the action and does not hold up the
  // state.
  finish();
}

}  // namespace gr
