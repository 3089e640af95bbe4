/*
 * Forwards both calls to the Clipboard reference, which must outlive the board.
 */
#include "online/EditorBoard.h"

#include "platform/ui/Clipboard.h"

namespace gr {

void EditorBoard::SetText(const std::string& text) { copy_buffer_.set_text(text); }

std::string EditorBoard::GetText() { return copy_buffer_.text(); }

}  // namespace gr
