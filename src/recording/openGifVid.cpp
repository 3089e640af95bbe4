/*
 * Sends one path either to an external viewer or to the full-screen player, reading the parameter
 * once on entry.
 */
#include "recording/openGifVid.h"

#include "platform/engine/Log.h"
#include "platform/java/JavaBridge.h"
#include "recording/Publishing.h"

namespace gr {

void openGifVid::reset() { input_url = std::string(); }

void openGifVid::on_enter() {
  const std::string path = input_url.get();
  if (path.find("gif") != std::string::npos) {
    if (Result<void> opened = send_view_intent(JavaBridge::current(), path, "image/gif"); !opened)
      Log::warning("Failed to Open App 1: " + opened.error());
  } else {
    play_full_screen(path);
  }
  // Both branches end here, a refused intent included, so a failed open still finishes the action.
  finish();
}

}  // namespace gr
