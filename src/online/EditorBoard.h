#pragma once
// The clipboard of a desktop build: the engine's system copy buffer (Clipboard), no Java bridge.
#include "online/IBoard.h"

namespace gr {

class Clipboard;

class EditorBoard : public IBoard {
 public:
  explicit EditorBoard(Clipboard& copy_buffer) : copy_buffer_(copy_buffer) {}

  void SetText(const std::string& text) override;
  std::string GetText() override;
  bool IsInstalledIOS(const std::string&) override { return false; }

 private:
  Clipboard& copy_buffer_;
};

}  // namespace gr
