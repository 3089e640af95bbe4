/*
 * Spreads glyph drawing over frames: the public call takes a label's font settings as they stand,
 * and the private coroutine requests one character per frame before running the callback.
 */
#include "text/FontUtils.h"

#include <stdexcept>

#include "platform/engine/GameObject.h"
#include "platform/fonts/Utf8.h"
#include "platform/ui/Text.h"

namespace gr {

Routine FontUtils::GetPreCacheRoutine(Text& label, std::function<void()> callback) {
  return PrecacheFontGlyphs(label.font, label.font_size, label.font_style, std::string(kAllGlyphs), std::move(callback),
                            label.describe());
}

// Strings are taken by value: the suspended routine outlives its caller, and each substr view
// points into its own copy.
Routine FontUtils::PrecacheFontGlyphs(FontPtr font, int size, FontStyle style, std::string characters,
                                      std::function<void()> callback, std::string owner) {
  for (const CodePoint& cp : decode_utf8(characters)) {
    if (!font) throw std::runtime_error("cannot pre-cache glyphs: the text label (" + owner + ") has no font");
    font->request_characters(std::string_view(characters).substr(cp.offset, cp.length), size, style);
    co_await next_frame();
  }
  co_await end_of_frame();
  if (callback) callback();
}

}  // namespace gr
