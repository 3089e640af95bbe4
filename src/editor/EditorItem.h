#pragma once
// `EditorItem`: marks an item of the composition (a text label or a picture) and remembers the
// animation preset it plays (`preset`, saved with it). A press on the item selects it in its
// editor; a press on the composition's background (`background` true) clears the selection.
// Typed text and keys reach the selected text item through it.
//
// Without an editor (a saved composition being recorded) it does nothing.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/engine/PointerEvents.h"

namespace gr {

class CompositionEditor;

class EditorItem : public Component, public IPointerDownHandler {
 public:
  std::string preset;
  bool background = false;

  // Set by the editor that made the item.
  Ref<CompositionEditor> editor;
  int item_id = 0;

  void on_pointer_down(PointerEventData& event) override;
  // Text and keys for the item while it has the keyboard (the selected text item).
  void on_text_input(const std::string& text);
  void on_key(const std::string& key);
};

}  // namespace gr
