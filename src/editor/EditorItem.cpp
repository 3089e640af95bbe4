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
  if (CompositionEditor* owner = editor.get(); owner && owner->selected_id() == item_id) owner->type_text(text);
}

void EditorItem::on_key(const std::string& key) {
  if (CompositionEditor* owner = editor.get(); owner && owner->selected_id() == item_id) owner->press_key(key);
}

}  // namespace gr
