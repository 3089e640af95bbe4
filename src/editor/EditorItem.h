#pragma once
// `EditorItem`: marks an item of the composition (a text label or a picture) and remembers the
// animation preset it plays (`preset`, saved with it). A press on the item selects it in its
// editor; a press on the composition's background (`background` true) clears the selection.
// Keyboard input reaches the selected item through it (the editor makes the item the event
// system's selection): typed text goes into a text item; Backspace takes a character off a text
// item (a picture goes), Enter starts a new line, Delete removes the item. Other keys (Escape,
// ctrl+z) are left to the key shortcuts, so a dialog still closes and undo can be a shortcut.
//
// A template's text item names its slot (`slot`, e.g. "title"): `glyphreel make` puts a line there.
//
// Without an editor (a saved composition being recorded) it does nothing.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/engine/KeyEvents.h"
#include "platform/engine/PointerEvents.h"

namespace gr {

class CompositionEditor;

class EditorItem : public Component, public IPointerDownHandler, public ITextInputHandler, public IKeyHandler {
 public:
  std::string preset;
  std::string slot;
  bool background = false;

  // Set by the editor that made the item.
  Ref<CompositionEditor> editor;
  int item_id = 0;

  void on_pointer_down(PointerEventData& event) override;
  void on_text_input(const std::string& text) override;
  bool on_key(const KeyPress& key) override;
};

}  // namespace gr
