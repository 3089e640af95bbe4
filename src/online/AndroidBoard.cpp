/*
 * Forwards clipboard reads and writes to static methods of a Java class. The constructor looks the
 * class up once, and both calls depend on that handle.
 */
#include "online/AndroidBoard.h"

#include "platform/engine/Log.h"
#include "platform/java/JavaBridge.h"
#include "platform/java/JavaNames.h"
#include "platform/java/JavaValue.h"

namespace gr {

AndroidBoard::AndroidBoard() : bridge_class_(JavaBridge::current().find_class(java_names::kClipboardBridge)) {}

void AndroidBoard::SetText(const std::string& text) {
  Log::info("Set Text At AndroidBoard: " + text);
  (void)bridge_class_.call_static("setText", {JavaData(text)});
}

std::string AndroidBoard::GetText() { return bridge_class_.call_static("getText").as_string(); }

}  // namespace gr
