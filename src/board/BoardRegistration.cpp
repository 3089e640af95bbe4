/*
 * Makes the board components and graph actions known by name to the two registries, tying each
 * exposed field, operation and parameter to a C++ member. The whole table is built inside one
 * guarded call, so repeated calls add nothing twice. Graph and UI types go in first because
 * entries further down refer to them.
 */
#include "board/BoardRegistration.h"

#include <mutex>

#include "board/checkfolder.h"
#include "board/checkpref.h"
#include "board/chkLib.h"
#include "board/getPermiss.h"
#include "board/getlistFile.h"
#include "board/requestPermission.h"
#include "board/setRes.h"
#include "platform/engine/Reflection.h"
#include "platform/graph/ActionRegistry.h"
#include "platform/graph/GraphRegistration.h"
#include "platform/ui/Slider.h"
#include "platform/ui/UiRegistration.h"

namespace gr {

void register_board_types() {
  static std::once_flag once;
  // A concurrent caller waits here until the first one has finished, so the types are registered
  // when either returns. If the lambda throws, the flag stays unset and the next call runs it
  // again from the top.
  std::call_once(once, [] {
    register_graph_types();  // StateGraph first: `behavior` refers to it
    register_ui_types();     // Slider: `sliDer` refers to it
    ComponentRegistry::instance()
        .add<setRes>("setRes");
    // The string is the name the registry holds and the pointer is the storage behind it, so
    // `sliDer` reaches `progress_slider`. Renaming a member changes only the right-hand side.
    ComponentRegistry::instance()
        .add<chkLib>("chkLib")
        .field("behaviorDone", &chkLib::behavior_done)
        .field("splashWithout", &chkLib::splash_without)
        .field("timewait", &chkLib::timewait)
        .field("checklibObj", &chkLib::checklib_object)
        .field("downloading", &chkLib::downloading)
        .field("sliDer", &chkLib::progress_slider)
        .field("downloadDone", &chkLib::download_done)
        .op("startSplash", &chkLib::start_splash)
        .op("checkLib", &chkLib::check_lib);
    ComponentRegistry::instance()
        .add<getlistFile>("getlistFile")
        .field("behavior", &getlistFile::behavior)
        .field("path", &getlistFile::path)
        .field("listTexture", &getlistFile::list_texture)
        .op("gettingNow", &getlistFile::getting_now)
        .op("copyOldfile", &getlistFile::copy_old_file);
    ComponentRegistry::instance()
        .add<checkpref>("checkpref")
        .field("okObject", &checkpref::ok_object)
        .field("noObject", &checkpref::no_object)
        .op("checkNow", &checkpref::check_now);
    ActionRegistry::instance()
        .add<getPermiss>("getPermiss")
        .param("isTrue", &getPermiss::is_true)
        .param("isFalse", &getPermiss::is_false);
    ActionRegistry::instance().add<requestPermission>("requestPermission");
    // `inputFolder` is marked as an output because the action writes it on entering its state,
    // before it fires `yes` or `no`.
    ActionRegistry::instance()
        .add<checkfolder>("checkfolder")
        .param("inputFolder", &checkfolder::input_folder, {.output = true})
        .param("yes", &checkfolder::yes)
        .param("no", &checkfolder::no);
  });
}

}  // namespace gr
