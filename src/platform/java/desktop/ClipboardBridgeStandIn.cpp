/*
 * Forwards two static Java methods to the engine's Clipboard, keeping no text of its own. Both
 * functions hold the Clipboard by reference, so it must outlive this class and whatever bridge
 * keeps it registered.
 */
#include "platform/java/desktop/ClipboardBridgeStandIn.h"

#include "platform/java/JavaException.h"
#include "platform/java/JavaNames.h"

namespace gr {

ClipboardBridgeStandIn::ClipboardBridgeStandIn(Clipboard& clipboard)
    : StandInClass(std::string(java_names::kClipboardBridge)) {
  static_method("setText", 1, [&clipboard](std::span<const JavaData> args) {
    if (args[0].is_null()) throw JavaException("java.lang.NullPointerException", "setText(null)");
    clipboard.set_text(args[0].as_string());
    return JavaData();
  });
  static_method("getText", 0, [&clipboard](std::span<const JavaData>) { return JavaData(clipboard.text()); });
}

}  // namespace gr
