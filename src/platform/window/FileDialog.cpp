/*
 * Answers an activity's content request by running a file chooser process and turning the path it
 * yields into an activity result.
 */
#include "platform/window/FileDialog.h"

namespace gr {

// The callback captures this object, so the destructor has to unset it.
FileDialog::FileDialog(ActivityStandIn& activity) : activity_(activity) {
  activity_.set_result_chooser([this](std::shared_ptr<IntentStandIn> intent, std::function<void(ActivityResult)> answer) {
    open(std::move(intent), std::move(answer));
  });
}

FileDialog::~FileDialog() {
  activity_.set_result_chooser(nullptr);
  // chooser_ goes next: it ends a dialog still open and waits for its thread.
}

std::vector<std::string> FileDialog::command_for(const std::string& mime_type) {
  std::vector<std::string> argv = {"zenity", "--file-selection", "--title=Choose a file"};
  if (mime_type == "application/*")
    argv = {"zenity", "--file-selection", "--title=Choose a font file",
            "--file-filter=Fonts | *.ttf *.otf *.ttc *.TTF *.OTF", "--file-filter=All files | *"};
  return argv;
}

void FileDialog::open(std::shared_ptr<IntentStandIn> intent, std::function<void(ActivityResult)> answer) {
  // Other actions still get an answer, a default result, so the caller is not left waiting.
  if (intent->action() != IntentStandIn::kActionGetContent) {
    answer(ActivityResult{});
    return;
  }
  chooser_.start(command_for(intent->type()), [answer](std::optional<std::string> chosen) {
    // An empty optional means no file was chosen and gives the default result.
    answer(chosen ? ActivityResult{ActivityResult::kOk, "file://" + *chosen} : ActivityResult{});
  });
}

}  // namespace gr
