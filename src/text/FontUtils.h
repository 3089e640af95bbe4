#pragma once
// `FontUtils`: the glyph pre-cache. A routine that asks a font to draw a set of characters into
// its glyph atlas at one size and style ahead of time, one character per frame so the drawing
// never piles up in a frame, then runs a callback.
//
// Timing, for a routine started in frame F over n characters: character i (from 0) is drawn in
// frame F + i; the callback runs at the end of frame F + n (after that frame's cameras). With the
// 95 characters of `ALL_GLYPHS` that is the end of the 95th frame after the start.
//
// A missing font ends the routine with an error at its first character; the callback does not
// run. The routine is returned unstarted: start it on the component or action that owns it, so it
// stops with its owner (and without its callback) when the object is deactivated.
#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/Routine.h"
#include "platform/fonts/Font.h"

namespace gr {

class Text;

class FontUtils {
 public:
  // Lower case a-z, upper case A-Z, digits 0-9, 32 punctuation characters, one space.
  static constexpr std::string_view kAllGlyphs =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
      "!@#$%^&*()-_+=~`[]{}|\\:;\"'<>,.?/ ";

  // The pre-cache of `kAllGlyphs` for the label's font, size and style as they are now.
  static Routine GetPreCacheRoutine(Text& label, std::function<void()> callback);

 private:
  static Routine PrecacheFontGlyphs(FontPtr font, int size, FontStyle style, std::string characters,
                                    std::function<void()> callback, std::string owner);
};

}  // namespace gr
