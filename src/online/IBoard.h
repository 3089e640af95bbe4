#pragma once
// What the clipboard bridge asks of a clipboard, in the order of its slots: put text on it, read
// it back, and whether an app (named by its store address) is installed — a question only iOS
// boards can answer; every board here says no.
#include <string>

namespace gr {

class IBoard {
 public:
  virtual ~IBoard() = default;
  virtual void SetText(const std::string& text) = 0;
  virtual std::string GetText() = 0;
  virtual bool IsInstalledIOS(const std::string& app) = 0;
};

}  // namespace gr
