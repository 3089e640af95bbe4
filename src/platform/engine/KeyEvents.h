#pragma once
// Keyboard events of the UI: the interfaces through which the keyboard path calls components,
// next to the pointer's (PointerEvents.h). A component takes part by deriving from them:
//
//   class TextItem : public Component, public ITextInputHandler, public IKeyHandler { ... };
//
// Where keyboard input comes from: the window (SDL text input, with the desktop's input method,
// and key presses) and scripted input ("type" and "key" events), both through the UI's keyboard
// queue (src/platform/ui/KeyboardInput.h), delivered by the UI event system in engine phase 1.
//
// Who gets what:
//   focus     the event system's selected object (EventSystem::selected). A press on an element
//             selects the nearest object, from the topmost graphic under the pointer up through
//             its parents, with a text-input or key handler; a press on anything else leaves the
//             selection as it is. Components select and clear with EventSystem::set_selected.
//   text      committed text (UTF-8: a character, a word from the input method, a pasted line) goes
//             to the nearest object from the selected one up through its parents with a
//             text-input handler, every such component on it; with nothing selected or no handler
//             it is dropped. A key that types a character (letters, digits, signs, space, with or
//             without shift) arrives as text, not as a key press, unless ctrl or alt is held.
//   key       a key press (KeyPress.h: Backspace, Enter, Delete, Escape, arrows, Tab, ..., or ctrl+z)
//             goes to the nearest object from the selected one up with a key handler, every such
//             component on it; when none of them returns true (used it), or nothing is selected,
//             the press goes to the key shortcuts: of the active shortcuts whose key it is, only
//             the one enabled last (a dialog opened last, on top of the others) gets it.
// Everything runs on the main thread, between frames (phase 1).
#include <cstdint>
#include <string>

#include "platform/engine/KeyPress.h"

namespace gr {

class ITextInputHandler {
 public:
  virtual ~ITextInputHandler() = default;
  // `text` is whole UTF-8 characters, never empty.
  virtual void on_text_input(const std::string& text) = 0;
};

class IKeyHandler {
 public:
  virtual ~IKeyHandler() = default;
  // True when the press was used; an unused press goes on to the key shortcuts.
  virtual bool on_key(const KeyPress& key) = 0;
};

// A component that acts on a key nobody else used (KeyShortcut, src/platform/graph).
class IKeyShortcut {
 public:
  virtual ~IKeyShortcut() = default;
  virtual bool shortcut_matches(const KeyPress& key) const = 0;
  // Grows each time a shortcut is enabled: of several matching shortcuts the largest gets the key.
  virtual std::uint64_t shortcut_enabled_order() const = 0;
  virtual void on_shortcut(const KeyPress& key) = 0;
};

}  // namespace gr
