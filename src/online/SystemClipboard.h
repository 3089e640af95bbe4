#pragma once
// The clipboard bridge the graphs and components use: static operations over one board, made on
// the first clipboard operation and kept for the rest of the run. The app runs as on the phone,
// so the board is an AndroidBoard (through the Java bridge).
//
// SetText writes "SetText" to the log before handing the text on; GetText and IsInstalledIOS go
// straight to the board. Main thread only.
#include <memory>
#include <string>

#include "online/IBoard.h"

namespace gr {

class SystemClipboard {
 public:
  static void SetText(const std::string& text);
  static std::string GetText();
  static bool IsInstalledIOS(const std::string& product_url);

  // The board, made on first use.
  static IBoard& board();
  // Puts `board` in place of the current one (null: the next operation makes a new AndroidBoard).
  // For tests, which start a Java bridge of their own each time.
  static void replace_board(std::unique_ptr<IBoard> board);

 private:
  static std::unique_ptr<IBoard> board_;
};

}  // namespace gr
