/*
 * Publishes the canvas components and graph actions to two shared registries, pairing each string
 * name with a C++ member. The strings are the names the scene uses, and several differ from the
 * members they reach, so a member can be renamed freely while a changed string breaks the scenes
 * that use it.
 */
#include "canvas/CanvasRegistration.h"

#include <mutex>

#include "canvas/SetSort.h"
#include "canvas/creatText.h"
#include "canvas/despawn.h"
#include "canvas/dragIMG.h"
#include "canvas/loadspriteandcreat.h"
#include "canvas/onclick.h"
#include "canvas/pixelAuto.h"
#include "canvas/poolCreat.h"
#include "canvas/rippleNew.h"
#include "canvas/scalerotateOBJ.h"
#include "platform/engine/Reflection.h"
#include "platform/graph/ActionRegistry.h"
#include "platform/graph/GraphRegistration.h"
#include "platform/ui/UiRegistration.h"

namespace gr {

void register_canvas_types() {
  // Later calls return at once, and a concurrent caller waits until the first has finished. If a
  // registration throws, the flag stays unset and the next call runs the whole list again from the
  // top.
  static std::once_flag once;
  std::call_once(once, [] {
    register_ui_types();     // EventSystem and Canvas, which fields below refer to
    register_graph_types();
    ComponentRegistry::instance()
        .add<dragIMG>("dragIMG")
        .field("scaleOBJ", &dragIMG::scale_handle)
        .field("rotateOBJ", &dragIMG::rotate_handle)
        .field("actionOBJ", &dragIMG::action_panel)
        .op("startClick", &dragIMG::start_click)
        .op("stopClick", &dragIMG::stop_click);
    // eventSystem goes through a getter and setter because the setter also records that the scene
    // gave a value, even none; a plain field would lose that.
    ComponentRegistry::instance()
        .add<pixelAuto>("pixelAuto")
        .property("eventSystem", &pixelAuto::get_event_system, &pixelAuto::set_event_system)
        .field("referenceDPI", &pixelAuto::reference_dpi)
        .field("referencePixelDrag", &pixelAuto::reference_pixel_drag)
        .field("runOnAwake", &pixelAuto::run_on_awake)
        .op("UpdatePixelDrag", &pixelAuto::update_pixel_drag);
    ComponentRegistry::instance()
        .add<scalerotateOBJ>("scalerotateOBJ")
        .field("scalER", &scalerotateOBJ::scales)
        .field("targetScaler", &scalerotateOBJ::target)
        .field("imgParent", &scalerotateOBJ::item);
    ComponentRegistry::instance()
        .add<loadspriteandcreat>("loadspriteandcreat")
        .field("inputFolder", &loadspriteandcreat::folder)
        .field("tileTemplate", &loadspriteandcreat::tile_template);
    ComponentRegistry::instance().add<creatText>("creatText");
    ComponentRegistry::instance()
        .add<rippleNew>("rippleNew")
        .field("canv", &rippleNew::canvas)
        .field("rippleObj", &rippleNew::ripple)
        .field("activeObj", &rippleNew::switch_on)
        .field("pos", &rippleNew::press_position);
    ComponentRegistry::instance()
        .add<onclick>("onclick")
        .field("eventName", &onclick::event_name)
        .field("target", &onclick::target)
        .field("interactable", &onclick::interactable);
    // gObject is marked as output because the action writes the spawned copy into it; the other
    // three are inputs.
    ActionRegistry::instance()
        .add<poolCreat>("poolCreat")
        .param("gObject", &poolCreat::spawned, {.output = true})
        .param("itemTemplate", &poolCreat::item_template)
        .param("pos", &poolCreat::position)
        .param("rot", &poolCreat::rotation);
    // The name is spelled gameObect here and in the header, so graph data has to use that
    // spelling.
    ActionRegistry::instance().add<despawn>("despawn").param("gameObect", &despawn::item);
    ActionRegistry::instance()
        .add<SetSort>("SetSort")
        .param("myOwner", &SetSort::owner_object)
        .param("targetSort", &SetSort::target);
  });
}

}  // namespace gr
