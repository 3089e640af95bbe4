#pragma once
// The desktop's share sheet: what a send intent hands over is kept in a journal (the type, the
// stream's address, the text). While the engine's clipboard is the desktop's (a window is open),
// the shared file's path (or the text) also goes on the clipboard, so it can be pasted into
// another program; headless, the clipboard is left alone.
#include <string>
#include <vector>

namespace gr {

class Clipboard;

struct SharedItem {
  std::string type;    // the intent's MIME type
  std::string stream;  // the EXTRA_STREAM address ("file:///..."), or empty
  std::string text;    // the EXTRA_TEXT, or empty
};

class ShareSheet {
 public:
  void share(SharedItem item);
  const std::vector<SharedItem>& journal() const { return journal_; }
  void attach_clipboard(Clipboard* clipboard) { clipboard_ = clipboard; }

 private:
  std::vector<SharedItem> journal_;
  Clipboard* clipboard_ = nullptr;
};

}  // namespace gr
