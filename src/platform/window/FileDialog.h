#pragma once
// The desktop's file dialog for activities started for a result while a window is open: an
// intent that asks for content (ACTION_GET_CONTENT) opens the desktop's file chooser (zenity,
// run directly, never through a shell), filtered by the intent's MIME type ("application/*" asks
// for fonts); the chosen file comes back as a "file://" URI with RESULT_OK, a closed dialog as
// RESULT_CANCELED. Any other intent is cancelled at once.
//
// While a FileDialog lives it is the host activity's result chooser. The dialog runs on a thread
// of its own, so frames go on while it is open; its answer reaches the proxies in the next frame
// (ActivityStandIn). Destroying the FileDialog closes a dialog still open (the dialog process is
// ended) and waits for its thread; the activity gets no chooser again.
#include <memory>
#include <string>
#include <vector>

#include "platform/java/desktop/ActivityStandIn.h"
#include "platform/window/ChooserProcess.h"

namespace gr {

class FileDialog {
 public:
  explicit FileDialog(ActivityStandIn& activity);
  ~FileDialog();
  FileDialog(const FileDialog&) = delete;
  FileDialog& operator=(const FileDialog&) = delete;

  // The arguments the dialog program is run with for a MIME type (for tests and messages).
  static std::vector<std::string> command_for(const std::string& mime_type);

 private:
  void open(std::shared_ptr<IntentStandIn> intent, std::function<void(ActivityResult)> answer);

  ActivityStandIn& activity_;
  ChooserProcess chooser_;
};

}  // namespace gr
