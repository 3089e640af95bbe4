/*
 * Finds an installed Noto font for a character that other fonts lack. font_for() asks the
 * per-character answers first, then look_up() picks candidate stems by emoji range and script, and
 * open() loads each candidate through the index that files() builds. All of this lives in one
 * State, filled lazily, where failures are remembered as well as successes. set_folders() empties
 * it but keeps the fonts alive.
 */
#include "platform/fonts/SystemFonts.h"

#include <hb.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "platform/engine/Log.h"
#include "platform/fonts/Font.h"

namespace gr {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kEmoji = "NotoColorEmoji";

// The stems must match what regular_stem() returns, since open() looks them up by exact name.
struct ScriptFonts {
  hb_script_t script;
  std::vector<std::string_view> stems;  // file names without "-Regular.ttf"
};

// The Noto families of each script, best first.
const std::vector<ScriptFonts>& script_fonts() {
  // The five East Asian scripts name the same stems; open() keeps fonts by stem, so they share one
  // loaded font.
  static const std::vector<ScriptFonts> table = {
      {HB_SCRIPT_ARABIC, {"NotoSansArabic", "NotoNaskhArabic", "NotoKufiArabic"}},
      {HB_SCRIPT_HEBREW, {"NotoSansHebrew", "NotoSerifHebrew", "NotoRashiHebrew"}},
      {HB_SCRIPT_DEVANAGARI, {"NotoSansDevanagari", "NotoSerifDevanagari"}},
      {HB_SCRIPT_BENGALI, {"NotoSansBengali", "NotoSerifBengali"}},
      {HB_SCRIPT_GURMUKHI, {"NotoSansGurmukhi", "NotoSerifGurmukhi"}},
      {HB_SCRIPT_GUJARATI, {"NotoSansGujarati", "NotoSerifGujarati"}},
      {HB_SCRIPT_ORIYA, {"NotoSansOriya"}},
      {HB_SCRIPT_TAMIL, {"NotoSansTamil", "NotoSerifTamil"}},
      {HB_SCRIPT_TELUGU, {"NotoSansTelugu", "NotoSerifTelugu"}},
      {HB_SCRIPT_KANNADA, {"NotoSansKannada", "NotoSerifKannada"}},
      {HB_SCRIPT_MALAYALAM, {"NotoSansMalayalam", "NotoSerifMalayalam"}},
      {HB_SCRIPT_SINHALA, {"NotoSansSinhala", "NotoSerifSinhala"}},
      {HB_SCRIPT_THAI, {"NotoSansThai", "NotoSerifThai"}},
      {HB_SCRIPT_LAO, {"NotoSansLao", "NotoSerifLao"}},
      {HB_SCRIPT_KHMER, {"NotoSansKhmer", "NotoSerifKhmer"}},
      {HB_SCRIPT_MYANMAR, {"NotoSansMyanmar", "NotoSerifMyanmar"}},
      {HB_SCRIPT_TIBETAN, {"NotoSerifTibetan"}},
      {HB_SCRIPT_GEORGIAN, {"NotoSansGeorgian", "NotoSerifGeorgian"}},
      {HB_SCRIPT_ARMENIAN, {"NotoSansArmenian", "NotoSerifArmenian"}},
      {HB_SCRIPT_ETHIOPIC, {"NotoSansEthiopic", "NotoSerifEthiopic"}},
      {HB_SCRIPT_SYRIAC, {"NotoSansSyriac"}},
      {HB_SCRIPT_THAANA, {"NotoSansThaana"}},
      {HB_SCRIPT_NKO, {"NotoSansNKo"}},
      {HB_SCRIPT_CHEROKEE, {"NotoSansCherokee"}},
      {HB_SCRIPT_MONGOLIAN, {"NotoSansMongolian"}},
      {HB_SCRIPT_TIFINAGH, {"NotoSansTifinagh"}},
      {HB_SCRIPT_JAVANESE, {"NotoSansJavanese"}},
      {HB_SCRIPT_BALINESE, {"NotoSansBalinese"}},
      {HB_SCRIPT_HAN, {"NotoSansCJK", "NotoSerifCJK"}},
      {HB_SCRIPT_HIRAGANA, {"NotoSansCJK", "NotoSerifCJK"}},
      {HB_SCRIPT_KATAKANA, {"NotoSansCJK", "NotoSerifCJK"}},
      {HB_SCRIPT_HANGUL, {"NotoSansCJK", "NotoSerifCJK"}},
      {HB_SCRIPT_BOPOMOFO, {"NotoSansCJK", "NotoSerifCJK"}},
  };
  return table;
}

// Serves characters whose script has no entry above, such as Latin letters or the sum sign U+2211,
// and those that the script's own fonts lack.
constexpr std::string_view kGeneral[] = {"NotoSans", "NotoSerif", "NotoSansSymbols", "NotoSansSymbols2",
                                         "NotoSansMath", "NotoMusic"};

// An unset `files` means the folders are not searched yet, while an empty map means nothing was
// found. A null in `opened` also stands for a stem that is not installed, and a null in `answers`
// for a character that no font draws.
struct State {
  std::vector<fs::path> folders = SystemFonts::default_folders();
  std::optional<std::map<std::string, fs::path>> files;  // stem ("NotoSansArabic") -> regular face
  std::map<std::string, std::shared_ptr<Font>, std::less<>> opened;  // by stem; null: unreadable
  std::unordered_map<char32_t, Font*> answers;
  std::vector<std::shared_ptr<Font>> retired;  // kept: laid-out text may still point into them
};

State& state() {
  static State s;
  return s;
}

// The stem of a regular face's file name ("NotoSansArabic-Regular.ttf" -> "NotoSansArabic"), or
// empty for other faces.
std::string regular_stem(const fs::path& file) {
  // "NotoSansCJK-Regular.ttc" gives "NotoSansCJK" and "NotoSansArabic-Bold.ttf" gives nothing. The
  // emoji font is matched by its full name, as that has no "-Regular" ending. The extension test
  // is case-sensitive.
  const std::string ext = file.extension().string();
  if (ext != ".ttf" && ext != ".otf" && ext != ".ttc") return {};
  std::string stem = file.stem().string();
  constexpr std::string_view kRegular = "-Regular";
  if (stem.size() > kRegular.size() && stem.ends_with(kRegular)) return stem.substr(0, stem.size() - kRegular.size());
  if (stem == kEmoji) return stem;
  return {};
}

const std::map<std::string, fs::path>& files() {
  State& s = state();
  if (s.files) return *s.files;
  // Set before the search, so that a search that finds nothing still counts as done and is not
  // repeated.
  s.files.emplace();
  for (const fs::path& folder : s.folders) {
    // Errors go to `ec` instead of being thrown: a missing folder gives an iterator already at its
    // end, and the next folder starts with a fresh code.
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
      if (!it->is_regular_file(ec)) continue;
      const std::string stem = regular_stem(it->path());
      if (!stem.empty() && stem.starts_with("Noto")) s.files->emplace(stem, it->path());  // first found wins
    }
  }
  return *s.files;
}

// Returns a pointer that State owns, or null. The result is stored either way, so a missing or
// unreadable font costs one attempt and at most one warning until set_folders() is called.
Font* open(std::string_view stem) {
  State& s = state();
  if (auto it = s.opened.find(stem); it != s.opened.end()) return it->second.get();
  std::shared_ptr<Font> font;
  const auto& known = files();
  if (auto file = known.find(std::string(stem)); file != known.end()) {
    auto loaded = Font::load(file->second);
    if (loaded)
      font = loaded.value();
    else
      Log::warning("system font not used: " + loaded.error());
  }
  // Taken before the move below, which leaves `font` empty.
  Font* raw = font.get();
  s.opened.emplace(std::string(stem), std::move(font));
  return raw;
}

Font* first_with(char32_t c, std::string_view stem) {
  Font* f = open(stem);
  return f && f->has_character(c) ? f : nullptr;
}

// The order decides which font wins when several have the character. The star U+2605 is in an
// emoji range, so the emoji font comes first; its script is Common, which has no table entry, so
// the general fonts follow. The Arabic letter U+0627 goes to the Arabic fonts, then the general
// ones, and to the emoji font last.
Font* look_up(char32_t c) {
  const bool emoji = SystemFonts::is_emoji(c);
  if (emoji)
    if (Font* f = first_with(c, kEmoji)) return f;
  const hb_script_t script = hb_unicode_script(hb_unicode_funcs_get_default(), c);
  for (const ScriptFonts& entry : script_fonts())
    if (entry.script == script)
      for (std::string_view stem : entry.stems)
        if (Font* f = first_with(c, stem)) return f;
  for (std::string_view stem : kGeneral)
    if (Font* f = first_with(c, stem)) return f;
  if (!emoji)
    if (Font* f = first_with(c, kEmoji)) return f;
  return nullptr;
}

}  // namespace

// Tests whole ranges, not single emoji, so a true result promises no glyph; look_up() still checks
// the font and goes on to the others.
bool SystemFonts::is_emoji(char32_t c) {
  return (c >= 0x1F000 && c <= 0x1FAFF) ||  // mahjong to symbols and pictographs extended-A
         (c >= 0x2600 && c <= 0x27BF) ||    // miscellaneous symbols, dingbats
         (c >= 0x2B00 && c <= 0x2BFF) ||    // miscellaneous symbols and arrows (stars, squares)
         (c >= 0x231A && c <= 0x23FF);      // watch, hourglass, media controls
}

// Both ranges lie inside the first range of is_emoji(), so this is the stricter test: U+1F600
// passes both, U+2605 only is_emoji().
bool SystemFonts::prefers_colour(char32_t c) { return (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x1F1E6 && c <= 0x1F1FF); }

// Bypasses the stored answers, which may name another font for the same character; the font itself
// is still loaded only once.
Font* SystemFonts::colour_emoji_for(char32_t c) { return first_with(c, kEmoji); }

// Null answers are stored too, so a character without a font does not walk through every candidate
// again.
Font* SystemFonts::font_for(char32_t c) {
  State& s = state();
  if (auto it = s.answers.find(c); it != s.answers.end()) return it->second;
  Font* found = look_up(c);
  s.answers.emplace(c, found);
  return found;
}

// Pointers returned earlier stay valid, because loaded fonts move to `retired`, which is never
// emptied. The answers must go together with `opened`, or font_for() would keep returning fonts
// from the old folders.
void SystemFonts::set_folders(std::vector<fs::path> folders) {
  State& s = state();
  s.folders = std::move(folders);
  s.files.reset();
  for (auto& [stem, font] : s.opened)
    if (font) s.retired.push_back(std::move(font));
  s.opened.clear();
  s.answers.clear();
}

}  // namespace gr
