/*
 * Hands the label's font settings to the glyph routine and writes the text from its callback,
 * holding the label through a Ref across frames.
 */
#include "text/fontCache.h"

#include <stdexcept>

#include "platform/engine/GameObject.h"
#include "platform/engine/Handles.h"
#include "platform/ui/Text.h"
#include "text/FontUtils.h"

namespace gr {

Text& fontCache::label() const {
  Text* text = game_object().get_component<Text>();
  if (!text) throw std::runtime_error(describe() + ": the object has no text label to pre-cache");
  return *text;
}

void fontCache::cache_font_now(std::string ffont) {
  Text& text = label();
  Ref<Text> target(text);
  start_routine(FontUtils::GetPreCacheRoutine(text, [target, ffont = std::move(ffont)] {
    if (Text* t = target.get()) t->text = ffont;
  }));
}

Routine fontCache::cache() {
  Ref<Text> target(label());
  // A label that is gone counts as having no text, so the wait goes on.
  auto has_text = [target] {
    const Text* t = target.get();
    return t && !t->text.empty();
  };
  if (!has_text()) co_await until(has_text);
  cache_font_now(target->text);
}

}  // namespace gr
