#pragma once
// Publishing a finished file through the phone's services: the delayed media scan, the view and
// send intents, and the full-screen movie player. `Record`, `myView` and `openGifVid` call these.
//
// Intents go through the Java bridge on the host activity; every handle is released after the
// request. Only startActivity is guarded: a failure while building the intent is thrown to the
// caller, a refused start (no app accepts the intent) is reported as below.
#include <string>

#include "platform/engine/Routine.h"
#include "platform/engine/Result.h"

namespace gr {

class JavaBridge;

// Waits 1 second of engine time, then makes one media-scan request for `path` (nothing when no
// file is there). A bridge failure ends the routine (logged by the engine).
Routine delayed_media_scan(std::string path);

// A view intent: new Intent("android.intent.action.VIEW"), Uri.parse("file://" + path),
// setDataAndType(uri, mime), startActivity on the host activity. The error, when startActivity
// threw, is the exception's text.
Result<void> send_view_intent(JavaBridge& bridge, const std::string& path, const std::string& mime);

// A send intent: new Intent(), setAction(Intent.ACTION_SEND), putExtra(Intent.EXTRA_STREAM,
// Uri.parse("file://" + path)), setType(mime), startActivity. Same error rule.
Result<void> send_share_intent(JavaBridge& bridge, const std::string& path, const std::string& mime);

// The engine's full-screen movie player on a black background, full controls, aspect kept.
void play_full_screen(const std::string& path);

}  // namespace gr
