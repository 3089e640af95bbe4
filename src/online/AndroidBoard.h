#pragma once
// The phone's clipboard: the clipboard bridge's Java class, whose handle is taken when the board
// is made and kept for its life. Setting text logs "Set Text At AndroidBoard: <text>" first.
// Bridge failures (a missing class, a throwing call) reach the caller as JavaException.
#include "online/IBoard.h"
#include "platform/java/JavaHandle.h"

namespace gr {

class AndroidBoard : public IBoard {
 public:
  // Takes the handle of the bridge class from the current Java bridge (throws when it is missing).
  AndroidBoard();

  void SetText(const std::string& text) override;
  std::string GetText() override;
  bool IsInstalledIOS(const std::string&) override { return false; }

 private:
  JavaHandle bridge_class_;
};

}  // namespace gr
