#pragma once
// Desktop stand-in for our clipboard bridge class (org.glyphreel.clipboard.ClipboardBridge):
//   static void setText(String)   puts the text on the system clipboard as plain text
//   static String getText()       the clipboard's current text ("" when it holds none)
// The system clipboard is the engine's copy buffer (Clipboard), which is the desktop clipboard
// while a window is open. A null text throws java.lang.NullPointerException, as on the phone.
#include <memory>

#include "platform/java/StandInClass.h"
#include "platform/ui/Clipboard.h"

namespace gr {

class ClipboardBridgeStandIn : public StandInClass {
 public:
  explicit ClipboardBridgeStandIn(Clipboard& clipboard);
};

}  // namespace gr
