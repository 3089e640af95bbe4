#pragma once
// The engine's system copy buffer, which is the desktop's clipboard: plain text, as the phone's
// clipboard service holds it.
//
// Without a window the clipboard is a board inside the process (what a test or a headless run
// sets, it reads back). When the desktop window opens it hands the clipboard its own backend (the
// desktop clipboard through SDL) and takes it back when it closes, so a copied link reaches the
// user's other programs.
//
// Main thread only, like the window and the Java bridge that call it.
#include <functional>
#include <string>

namespace gr {

class Clipboard {
 public:
  struct Backend {
    std::function<void(const std::string&)> set_text;
    std::function<std::string()> text;
  };

  void set_text(const std::string& text);
  std::string text() const;

  // Routes the clipboard through `backend` until use_in_process() (both functions must be set).
  void use_backend(Backend backend);
  // Back to the in-process board, which keeps what was last set through it.
  void use_in_process();
  bool uses_backend() const { return static_cast<bool>(backend_.set_text); }

 private:
  Backend backend_;
  std::string board_;
};

}  // namespace gr
