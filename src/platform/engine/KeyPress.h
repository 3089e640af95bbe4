#pragma once
// One key press as the keyboard path hands it on: a key (a named key, or a letter, digit or sign
// key) and the modifiers held with it. Its name is what scene data and scripted input write:
//
//   "Escape", "Enter", "Backspace", "Delete", "Tab", "Left", "Right", "Up", "Down", "Home",
//   "End", "PageUp", "PageDown", "Insert", "Space", a single character key ("z", "7", "/"),
//   each after any of "ctrl+", "alt+", "shift+":  "ctrl+z", "ctrl+shift+z", "shift+Tab".
//
// Parsing ignores the case of names and modifiers ("ESCAPE", "Ctrl+Z"), knows "Return", "Esc" and
// "Del" as other names of Enter, Escape and Delete, and takes the modifiers in any order; a
// letter key is its lower-case letter whatever the case written ("ctrl+Z" is ctrl+z, not
// ctrl+shift+z). name() gives the one canonical spelling: modifiers in the order ctrl, alt, shift,
// the key as listed above, letters in lower case. Two presses are equal when key and modifiers
// are.
#include <string>
#include <string_view>

#include "platform/engine/Result.h"

namespace gr {

class KeyPress {
 public:
  enum class Key {
    None,
    Backspace,
    Enter,
    Delete,
    Escape,
    Tab,
    Left,
    Right,
    Up,
    Down,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Space,
    Character,  // a letter, digit or sign key: character()
  };

  KeyPress() = default;
  explicit KeyPress(Key key, bool ctrl = false, bool alt = false, bool shift = false);
  // A character key: a printable ASCII character other than space and '+' (letters are kept in
  // lower case). Anything else throws std::invalid_argument.
  static KeyPress character_key(char c, bool ctrl = false, bool alt = false, bool shift = false);

  // Fails naming `name` and what is wrong (an unknown key, a modifier twice, an empty part).
  static Result<KeyPress> parse(std::string_view name);

  Key key() const { return key_; }
  char character() const { return character_; }  // 0 unless key() is Character
  bool ctrl() const { return ctrl_; }
  bool alt() const { return alt_; }
  bool shift() const { return shift_; }

  std::string name() const;

  bool operator==(const KeyPress&) const = default;

 private:
  Key key_ = Key::None;
  char character_ = 0;
  bool ctrl_ = false, alt_ = false, shift_ = false;
};

}  // namespace gr
