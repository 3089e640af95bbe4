#pragma once
// The gallery picker's chooser while a window is open: a pick that neither a queued pick nor
// --pick answers opens the desktop's file chooser
// (zenity, else kdialog, whichever PATH has; run directly, never through a shell) with the
// picker's title, filtered to the pictures the decoder reads (PNG, JPEG) when the MIME filter asks
// for images. The chosen path, or nothing for a closed dialog, goes back to the picker, which hands
// it to the main thread. With neither program installed a pick closes at once without a choice
// and a warning says what to install.
//
// While a GalleryDialog lives it is the picker's chooser. Destroying it ends a dialog still open
// (that pick gets nothing) and waits for its thread; the picker has no chooser again.
#include <optional>
#include <string>
#include <vector>

#include "platform/services/GalleryPicker.h"
#include "platform/window/ChooserProcess.h"

namespace gr {

class GalleryDialog {
 public:
  explicit GalleryDialog(GalleryPicker& picker);
  ~GalleryDialog();
  GalleryDialog(const GalleryDialog&) = delete;
  GalleryDialog& operator=(const GalleryDialog&) = delete;

  // The argument vector for `request` with the chooser program `program` ("zenity", "kdialog").
  static std::vector<std::string> command_for(const std::string& program, const GalleryPicker::Request& request);
  // The installed chooser program's name, or nothing.
  static std::optional<std::string> installed_program();

 private:
  GalleryPicker& picker_;
  ChooserProcess chooser_;
};

}  // namespace gr
