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
  std::call_once(once, [] {
    register_graph_types();  // StateGraph first: `behavior` refers to it
    register_ui_types();     // Slider: `sliDer` refers to it
    ComponentRegistry::instance()
        .add<setRes>("setRes");
    ComponentRegistry::instance()
        .add<chkLib>("chkLib")
        .field("behaviorDone", &chkLib::behaviorDone)
        .field("splashWithout", &chkLib::splashWithout)
        .field("timewait", &chkLib::timewait)
        .field("checklibObj", &chkLib::checklibObj)
        .field("downloading", &chkLib::downloading)
        .field("sliDer", &chkLib::sliDer)
        .field("downloadDone", &chkLib::downloadDone)
        .op("startSplash", &chkLib::startSplash)
        .op("checkLib", &chkLib::checkLib);
    ComponentRegistry::instance()
        .add<getlistFile>("getlistFile")
        .field("behavior", &getlistFile::behavior)
        .field("path", &getlistFile::path)
        .field("listTexture", &getlistFile::listTexture)
        .op("gettingNow", &getlistFile::gettingNow)
        .op("copyOldfile", &getlistFile::copyOldfile);
    ComponentRegistry::instance()
        .add<checkpref>("checkpref")
        .field("okObject", &checkpref::okObject)
        .field("noObject", &checkpref::noObject)
        .op("checkNow", &checkpref::checkNow);
    ActionRegistry::instance()
        .add<getPermiss>("getPermiss")
        .param("isTrue", &getPermiss::isTrue)
        .param("isFalse", &getPermiss::isFalse);
    ActionRegistry::instance().add<requestPermission>("requestPermission");
    ActionRegistry::instance()
        .add<checkfolder>("checkfolder")
        .param("inputFolder", &checkfolder::inputFolder, {.output = true})
        .param("yes", &checkfolder::yes)
        .param("no", &checkfolder::no);
  });
}

}  // namespace gr
