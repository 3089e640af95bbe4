#pragma once

namespace gr {

// Registers the editor's components (CompositionEditor, EditorItem, pictureTile) and the types
// they refer to.
void register_editor_types();

}  // namespace gr
