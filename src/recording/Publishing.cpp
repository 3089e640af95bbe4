/*
 * Hands a finished file to Android or to the engine's movie player. Both intent functions build an
 * Intent over the bridge, turn the path into a URI with parse_uri and end in start_activity, the
 * one place where an exception becomes a failed Result. No state is kept between calls.
 */
#include "recording/Publishing.h"

#include <exception>

#include "board/WorkFolder.h"
#include "platform/engine/Engine.h"
#include "platform/java/HostActivity.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/JavaNames.h"
#include "platform/java/JavaValue.h"
#include "platform/video/FullScreenMovie.h"

namespace gr {
namespace {

constexpr std::string_view kActionView = "android.intent.action.VIEW";
constexpr std::string_view kFilePrefix = "file://";

JavaHandle parse_uri(JavaBridge& bridge, const std::string& path) {
  JavaHandle uri_class = bridge.find_class(java_names::kUri);
  return uri_class.call_static_object("parse", {JavaData(std::string(kFilePrefix) + path)});
}

// Only the start is guarded: what fails before it is the caller's to see.
Result<void> start_activity(JavaBridge& bridge, const JavaHandle& intent) {
  HostActivity host = HostActivity::read(bridge);
  try {
    host.activity().call("startActivity", {JavaData(intent)});
  } catch (const std::exception& e) {
    return Result<void>::failure(e.what());
  }
  return {};
}

}  // namespace

// The path is taken by value because the routine resumes after the caller's own string may be
// gone.
Routine delayed_media_scan(std::string path) {
  co_await seconds(1);
  request_media_scan(JavaBridge::current(), path);
}

Result<void> send_view_intent(JavaBridge& bridge, const std::string& path, const std::string& mime) {
  JavaHandle intent = bridge.new_object(java_names::kIntent, {JavaData(kActionView)});
  JavaHandle uri = parse_uri(bridge, path);
  // Data and type go in together: on an Android Intent, setData and setType each clear what the
  // other set.
  JavaHandle same_intent = intent.call_object("setDataAndType", {JavaData(uri), JavaData(mime)});
  return start_activity(bridge, intent);
}

Result<void> send_share_intent(JavaBridge& bridge, const std::string& path, const std::string& mime) {
  JavaHandle intent_class = bridge.find_class(java_names::kIntent);
  JavaHandle intent = bridge.new_object(java_names::kIntent);
  JavaHandle after_action = intent.call_object("setAction", {JavaData(intent_class.get_static("ACTION_SEND").as_string())});
  JavaHandle uri = parse_uri(bridge, path);
  // The URI travels as an extra, not as the intent's data, so the setType below does not clear it.
  JavaHandle after_extra =
      intent.call_object("putExtra", {JavaData(intent_class.get_static("EXTRA_STREAM").as_string()), JavaData(uri)});
  JavaHandle after_type = intent.call_object("setType", {JavaData(mime)});
  return start_activity(bridge, intent);
}

void play_full_screen(const std::string& path) {
  service<FullScreenMovie>().play(MovieRequest{path, Color{0, 0, 0, 1}, MovieControls::Full, MovieScaling::AspectFit});
}

}  // namespace gr
