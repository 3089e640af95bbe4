/*
 * Binds the font components and graph actions to the string names they are registered under, after
 * the graph, UI and bundle types have been registered. Repeated calls do nothing once a run has
 * succeeded.
 */
#include "text/FontRegistration.h"

#include <mutex>

#include "platform/bundle/BundleRegistration.h"
#include "platform/engine/Reflection.h"
#include "platform/graph/ActionRegistry.h"
#include "platform/graph/GraphRegistration.h"
#include "platform/ui/UiRegistration.h"
#include "text/fontCache.h"
#include "text/fontSelector.h"
#include "text/setPara.h"
#include "text/setfontUgui.h"
#include "text/setfontlist.h"

namespace gr {

void register_font_types() {
  static std::once_flag once;
  // A caller on another thread blocks here until the running registration ends; if that throws,
  // the flag stays unset and the next call repeats the whole body.
  std::call_once(once, [] {
    register_graph_types();  // StateGraph first: `behavior` refers to it
    register_ui_types();
    register_bundle_types();
    // The strings are separate from the C++ names, so renaming a member leaves them as they are:
    // "countFont" binds count_fonts.
    ComponentRegistry::instance()
        .add<setfontlist>("setfontlist")
        .field("behavior", &setfontlist::behavior)
        .field("folderName", &setfontlist::folder_name)
        .field("countFont", &setfontlist::count_fonts);
    ComponentRegistry::instance()
        .add<fontSelector>("fontSelector")
        .field("fontPath", &fontSelector::font_path)
        .op("openFont", &fontSelector::open_font)
        .op("customFont", &fontSelector::custom_font);
    ComponentRegistry::instance()
        .add<fontCache>("fontCache")
        .op("cacheFontNow", &fontCache::cache_font_now)
        .op("cache", &fontCache::cache);
    ActionRegistry::instance()
        .add<setfontUgui>("setfontUgui")
        .param("onerwww", &setfontUgui::onerwww)
        .param("fontfff", &setfontUgui::fontfff);
    ActionRegistry::instance()
        .add<setPara>("setPara")
        .param("Mymy", &setPara::label_object)
        .field("MyType", &setPara::alignment);
  });
}

}  // namespace gr
