/*
 * Sends copied text to the installed backend, or to board_ when there is none; nothing is carried
 * over between the two when the routing changes.
 */
#include "platform/ui/Clipboard.h"

#include <stdexcept>

namespace gr {

void Clipboard::set_text(const std::string& text) {
  if (backend_.set_text) backend_.set_text(text);
  else board_ = text;
}

std::string Clipboard::text() const { return backend_.text ? backend_.text() : board_; }

void Clipboard::use_backend(Backend backend) {
  if (!backend.set_text || !backend.text)
    throw std::logic_error("Clipboard::use_backend needs both set_text and text");
  backend_ = std::move(backend);
}

void Clipboard::use_in_process() { backend_ = {}; }

}  // namespace gr
