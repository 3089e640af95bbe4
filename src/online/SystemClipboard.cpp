/*
 * Static clipboard calls, each handed to one shared board that board() makes on demand, so a board
 * put in by replace_board serves the very next call.
 */
#include "online/SystemClipboard.h"

#include "online/AndroidBoard.h"
#include "platform/engine/Log.h"

namespace gr {

std::unique_ptr<IBoard> SystemClipboard::board_;

// After replace_board(nullptr) the pointer is empty again, so the next call makes a fresh
// AndroidBoard.
IBoard& SystemClipboard::board() {
  if (!board_) board_ = std::make_unique<AndroidBoard>();
  return *board_;
}

void SystemClipboard::replace_board(std::unique_ptr<IBoard> board) { board_ = std::move(board); }

void SystemClipboard::SetText(const std::string& text) {
  Log::info("SetText");
  board().SetText(text);
}

std::string SystemClipboard::GetText() { return board().GetText(); }

bool SystemClipboard::IsInstalledIOS(const std::string& product_url) { return board().IsInstalledIOS(product_url); }

}  // namespace gr
