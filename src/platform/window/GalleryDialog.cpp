/*
 * Serves gallery picks by finding a chooser program, building its arguments for the request and
 * passing the picker's answer callback on to the chooser process.
 */
#include "platform/window/GalleryDialog.h"

#include "platform/engine/Log.h"
#include "platform/java/desktop/DesktopOpener.h"

namespace gr {

GalleryDialog::GalleryDialog(GalleryPicker& picker) : picker_(picker) {
  picker_.set_chooser([this](const GalleryPicker::Request& request, std::function<void(std::optional<std::string>)> answer) {
    // Looked up again for each pick, so a program installed while the app runs is found.
    const std::optional<std::string> program = installed_program();
    if (!program) {
      Log::warning("no file chooser is installed (zenity or kdialog); the gallery picker closes without a choice");
      answer(std::nullopt);
      return;
    }
    chooser_.start(command_for(*program, request), std::move(answer));
  });
}

GalleryDialog::~GalleryDialog() {
  picker_.set_chooser(nullptr);
  // chooser_ goes next: it ends a dialog still open and waits for its thread.
}

std::optional<std::string> GalleryDialog::installed_program() {
  // The order is the preference: kdialog is used only when zenity is not found.
  for (const char* program : {"zenity", "kdialog"})
    if (DesktopOpener::find_on_path(program)) return std::string(program);
  return std::nullopt;
}

std::vector<std::string> GalleryDialog::command_for(const std::string& program, const GalleryPicker::Request& request) {
  const bool pictures = request.mime_type.starts_with("image/");
  if (program == "kdialog") {
    // The "." is the folder the dialog starts in; kdialog expects it before the filter.
    std::vector<std::string> argv = {"kdialog", "--title", request.title, "--getopenfilename", "."};
    if (pictures) argv.push_back("Pictures (*.png *.jpg *.jpeg *.PNG *.JPG *.JPEG)");
    return argv;
  }
  std::vector<std::string> argv = {program, "--file-selection", "--title=" + request.title};
  // Without an image type no filter is added, so the dialog lists files of every kind.
  if (pictures) {
    argv.push_back("--file-filter=Pictures | *.png *.jpg *.jpeg *.PNG *.JPG *.JPEG");
    argv.push_back("--file-filter=All files | *");
  }
  return argv;
}

}  // namespace gr
