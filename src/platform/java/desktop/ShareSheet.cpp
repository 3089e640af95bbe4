#include "platform/java/desktop/ShareSheet.h"

#include "platform/ui/Clipboard.h"

namespace gr {

void ShareSheet::share(SharedItem item) {
  if (clipboard_ && clipboard_->uses_backend()) {
    // A file address goes as its plain path, which other programs take as a file name.
    std::string text = item.stream.rfind("file://", 0) == 0 ? item.stream.substr(7) : item.stream;
    if (text.empty()) text = item.text;
    if (!text.empty()) clipboard_->set_text(text);
  }
  journal_.push_back(std::move(item));
}

}  // namespace gr
