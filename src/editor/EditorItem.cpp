/*
 * Passes pointer, text and key events on an item to its CompositionEditor, each handler first
 * checking that there is one.
 */
#include "editor/EditorItem.h"

#include "editor/CompositionEditor.h"

namespace gr {

void EditorItem::on_pointer_down(PointerEventData& /*event*/) {
  CompositionEditor* owner = editor.get();
  if (!owner) return;
  if (background)
    owner->deselect();
  else
    owner->select_item(item_id);
}

void EditorItem::on_text_input(const std::string& text) {
  if (CompositionEditor* owner = editor.get(); owner && !background && owner->selected_id() == item_id) owner->type_text(text);
}

// True means the key was used. Only the selected item answers, and ctrl or alt combinations are
// refused even for the three keys handled here.
bool EditorItem::on_key(const KeyPress& key) {
  CompositionEditor* owner = editor.get();
  if (!owner || background || owner->selected_id() != item_id) return false;
  if (key.ctrl() || key.alt()) return false;
  switch (key.key()) {
    case KeyPress::Key::Backspace:
    case KeyPress::Key::Enter:
    case KeyPress::Key::Delete:
      owner->press_key(key.name());
      return true;
    default:
      return false;
  }
}

}  // namespace gr
