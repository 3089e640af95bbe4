#pragma once
// The last links of every font's fallback chain: the system's Noto fonts, where installed
// (Debian's fonts-noto-core, fonts-noto-color-emoji, and fonts-noto-cjk if present), chosen by
// the script of the character a label's fonts lack.
//
// For a character, the fonts tried are, in order: the colour emoji font for emoji; the Noto fonts
// of the character's script (Arabic: Noto Sans Arabic, then Noto Naskh Arabic; Devanagari: Noto
// Sans Devanagari; Han and kana: Noto Sans CJK; ...); then the general ones (Noto Sans, Noto Sans
// Symbols and Symbols 2, Noto Sans Math, the emoji font). Only regular faces are used (bold and
// italic are drawn from them as for any font). A font is read from disk the first time it is
// tried and kept; the answer for each character is kept too, so a character is looked up once.
//
// The folders are searched (with their subfolders) for the font files once, on first use:
// /usr/share/fonts unless `set_folders` gave others. A font file that cannot be read is one
// warning naming it, and is not tried again. Main thread only.
#include <filesystem>
#include <vector>

namespace gr {

class Font;

class SystemFonts {
 public:
  // The system font that draws `c`, or nullptr when none does.
  static Font* font_for(char32_t c);
  // Searches these folders instead from now on (forgetting every answer so far); an empty list
  // turns the system's fonts off.
  static void set_folders(std::vector<std::filesystem::path> folders);
  static std::vector<std::filesystem::path> default_folders() { return {"/usr/share/fonts"}; }
  // The system's colour emoji font when it draws `c`, else nullptr.
  static Font* colour_emoji_for(char32_t c);
  // True for the characters an emoji font may draw (the emoji and pictograph blocks, dingbats,
  // miscellaneous symbols): the emoji font is tried first for them.
  static bool is_emoji(char32_t c);
  // True for the pictographs shown as colour emoji even where a label's font has a plain glyph
  // (U+1F300 to U+1FAFF, regional indicators); other symbols keep the font's own glyph.
  static bool prefers_colour(char32_t c);
};

}  // namespace gr
