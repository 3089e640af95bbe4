/*
 * Enters the editor's component types in the ComponentRegistry under string names, with the fields
 * and operations that can be reached by those names. The canvas and recording types are registered
 * first, all within one guarded call, so callers may ask for registration repeatedly.
 */
#include "editor/EditorRegistration.h"

#include <mutex>

#include "canvas/CanvasRegistration.h"
#include "editor/CompositionEditor.h"
#include "editor/EditorItem.h"
#include "editor/pictureTile.h"
#include "platform/anim/Animator.h"
#include "platform/engine/Reflection.h"
#include "platform/graph/StateGraph.h"
#include "platform/ui/Canvas.h"
#include "recording/CaptureTarget.h"
#include "recording/Record.h"

namespace gr {

void register_editor_types() {
  static std::once_flag once;
  // Later calls return at once, and a call from another thread waits until the first has finished.
  // If the registration throws, the flag stays unset and the next call runs it again.
  std::call_once(once, [] {
    register_canvas_types();
    register_recording_types();
    // The members `editor` and `item_id` are left out, because the editor sets them on the items
    // it makes; a scene file gives only these three. The strings are the keys CompositionFile.cpp
    // writes under "fields", so both places must change together.
    ComponentRegistry::instance()
        .add<EditorItem>("EditorItem")
        .field("preset", &EditorItem::preset)
        .field("slot", &EditorItem::slot)
        .field("background", &EditorItem::background);
    // Here the editor reference is a registered field, unlike that of EditorItem, so a tile can be
    // given its editor by name.
    ComponentRegistry::instance().add<pictureTile>("pictureTile").field("editor", &pictureTile::editor);
    // The registered names do not always mirror the methods: "setFont" calls set_font_index while
    // "setFontAsset" calls set_font, and "duplicate" calls duplicate_selected. Renaming a method
    // leaves the string as it is; changing a string breaks whatever refers to it.
    ComponentRegistry::instance()
        .add<CompositionEditor>("CompositionEditor")
        .field("composition", &CompositionEditor::composition)
        .field("captureView", &CompositionEditor::capture_view)
        .field("fonts", &CompositionEditor::fonts)
        .field("behavior", &CompositionEditor::behavior)
        .field("defaultFont", &CompositionEditor::default_font)
        .field("fontBundle", &CompositionEditor::font_bundle)
        .field("stateName", &CompositionEditor::state_name)
        .field("documentPath", &CompositionEditor::document_path)
        .field("message", &CompositionEditor::message)
        .field("textSize", &CompositionEditor::text_size, FieldOptions{.min = 8, .max = 300})
        .op("addText", &CompositionEditor::add_text)
        .op("addPicture", &CompositionEditor::add_picture)
        .op("addTexture", &CompositionEditor::add_texture)
        .op("addPictureOf", &CompositionEditor::add_picture_of)
        .op("select", &CompositionEditor::select)
        .op("deselect", &CompositionEditor::deselect)
        .op("deleteSelected", &CompositionEditor::delete_selected)
        .op("duplicate", &CompositionEditor::duplicate_selected)
        .op("bringToFront", &CompositionEditor::bring_to_front)
        .op("undo", &CompositionEditor::undo)
        .op("typeText", &CompositionEditor::type_text)
        .op("backspace", &CompositionEditor::backspace)
        .op("newLine", &CompositionEditor::new_line)
        .op("pressKey", &CompositionEditor::press_key)
        .op("setFont", &CompositionEditor::set_font_index)
        .op("setFontAsset", &CompositionEditor::set_font)
        .op("setAlignment", &CompositionEditor::set_alignment)
        .op("setColour", &CompositionEditor::set_colour)
        .op("setColourOf", &CompositionEditor::set_colour_of)
        .op("setPreset", &CompositionEditor::set_preset)
        .op("setTextSize", &CompositionEditor::set_text_size)
        .op("setBackgroundColour", &CompositionEditor::set_background_colour)
        .op("setBackgroundColourOf", &CompositionEditor::set_background_colour_of)
        .op("setBackgroundPicture", &CompositionEditor::set_background_picture)
        .op("setBackgroundSprite", &CompositionEditor::set_background_sprite)
        .op("clearBackgroundPicture", &CompositionEditor::clear_background_picture)
        .op("setSquare", &CompositionEditor::set_square)
        .op("setAspect", &CompositionEditor::set_aspect)
        .op("clearAll", &CompositionEditor::clear_all)
        .op("save", &CompositionEditor::save)
        .op("saveAs", &CompositionEditor::save_as)
        .op("open", &CompositionEditor::open);
  });
}

}  // namespace gr
