/*
 * Copies a graph parameter to the clipboard and finishes within on_enter.
 */
#include "online/CopyClipboard.h"

#include "online/SystemClipboard.h"

namespace gr {

void CopyClipboard::on_enter() {
  SystemClipboard::SetText(text_to_copy.get());
  finish();
}

}  // namespace gr
