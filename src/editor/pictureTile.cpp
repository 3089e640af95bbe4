/*
 * Hands a clicked tile's own object to the editor as the picture's source, and throws when no
 * editor is set.
 */
#include "editor/pictureTile.h"

#include "editor/CompositionEditor.h"
#include "platform/engine/GameObject.h"

namespace gr {

void pictureTile::on_pointer_click(PointerEventData& /*event*/) {
  CompositionEditor* owner = editor.get();
  if (!owner) throw std::runtime_error(describe() + ": no editor is set to add the picture to");
  owner->add_picture_of(ObjectHandle(&game_object()));
}

}  // namespace gr
