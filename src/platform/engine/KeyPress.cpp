/*
 * Converts between written key names such as "ctrl+z" and KeyPress values. Parsing strips
 * modifiers from the front, then tries the name table and last a single character; writing puts
 * the modifiers back in fixed order and searches the same table. The table therefore serves both
 * directions, and the order of its rows decides which spelling is written.
 */
#include "platform/engine/KeyPress.h"

#include <stdexcept>

namespace gr {
namespace {

struct NamedKey {
  std::string_view name;
  KeyPress::Key key;
};

// The canonical names first, then the other names a person may write.
constexpr NamedKey kNamedKeys[] = {
    {"Backspace", KeyPress::Key::Backspace}, {"Enter", KeyPress::Key::Enter},       {"Delete", KeyPress::Key::Delete},
    {"Escape", KeyPress::Key::Escape},       {"Tab", KeyPress::Key::Tab},           {"Left", KeyPress::Key::Left},
    {"Right", KeyPress::Key::Right},         {"Up", KeyPress::Key::Up},             {"Down", KeyPress::Key::Down},
    {"Home", KeyPress::Key::Home},           {"End", KeyPress::Key::End},           {"PageUp", KeyPress::Key::PageUp},
    {"PageDown", KeyPress::Key::PageDown},   {"Insert", KeyPress::Key::Insert},     {"Space", KeyPress::Key::Space},
    {"Return", KeyPress::Key::Enter},        {"Esc", KeyPress::Key::Escape},        {"Del", KeyPress::Key::Delete},
};

// Changes ASCII letters only, so the result does not depend on the locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Accepts codes 33 to 126 without '+', which parse() takes as the separator. Bytes of 128 and up
// fail whether char is signed (negative) or unsigned (above 126).
bool is_character_key(char c) { return c > ' ' && c < 127 && c != '+'; }

}  // namespace

KeyPress::KeyPress(Key key, bool ctrl, bool alt, bool shift) : key_(key), ctrl_(ctrl), alt_(alt), shift_(shift) {
  // A Character key made here would have no character to go with it.
  if (key == Key::Character) throw std::invalid_argument("a character key is made with KeyPress::character_key");
}

KeyPress KeyPress::character_key(char c, bool ctrl, bool alt, bool shift) {
  if (!is_character_key(c))
    throw std::invalid_argument("not a character key: code " + std::to_string(static_cast<unsigned char>(c)));
  // Starts from Key::None because the constructor refuses Key::Character; the real key is filled
  // in afterwards.
  KeyPress k(Key::None, ctrl, alt, shift);
  k.key_ = Key::Character;
  k.character_ = lower(c);
  return k;
}

Result<KeyPress> KeyPress::parse(std::string_view name) {
  auto refuse = [&](const std::string& what) {
    return Result<KeyPress>::failure("key \"" + std::string(name) + "\": " + what +
                                     " (a key is a name such as Escape, Enter, Backspace, Delete, Tab, Left, or one "
                                     "character, after any of ctrl+, alt+, shift+)");
  };
  bool ctrl = false, alt = false, shift = false;
  // For "ctrl+shift+z" the loop takes "ctrl", then "shift", and leaves "z" as the key.
  std::string_view rest = name;
  // Every part before the last '+' is a modifier; the key itself may not contain '+'.
  for (std::size_t plus = rest.find('+'); plus != std::string_view::npos; plus = rest.find('+')) {
    const std::string_view part = rest.substr(0, plus);
    bool* flag = same_ignoring_case(part, "ctrl")    ? &ctrl
                 : same_ignoring_case(part, "alt")   ? &alt
                 : same_ignoring_case(part, "shift") ? &shift
                                                     : nullptr;
    // Tested before the modifier lookup result, so "+z" and "ctrl++" are reported as an empty part
    // and not as an unknown modifier.
    if (part.empty()) return refuse("an empty part before '+'");
    if (!flag) return refuse("\"" + std::string(part) + "\" is not a modifier (ctrl, alt or shift)");
    if (*flag) return refuse("\"" + std::string(part) + "\" is given twice");
    *flag = true;
    rest.remove_prefix(plus + 1);
  }
  // Reached with "" and with input that ends in '+', such as "ctrl+".
  if (rest.empty()) return refuse("no key after the modifiers");
  for (const NamedKey& k : kNamedKeys)
    if (same_ignoring_case(rest, k.name)) return KeyPress(k.key, ctrl, alt, shift);
  if (rest.size() == 1 && is_character_key(rest[0])) return character_key(rest[0], ctrl, alt, shift);
  return refuse("\"" + std::string(rest) + "\" is not a key");
}

std::string KeyPress::name() const {
  std::string out;
  if (ctrl_) out += "ctrl+";
  if (alt_) out += "alt+";
  if (shift_) out += "shift+";
  if (key_ == Key::Character) return out + character_;
  if (key_ == Key::None) return out + "None";
  // The first match wins, so Key::Enter is written "Enter" and not "Return"; a new alias must come
  // after the canonical row.
  for (const NamedKey& k : kNamedKeys)
    if (k.key == key_) return out + std::string(k.name);
  return out + "None";
}

}  // namespace gr
