/*
 * Registers one component and one graph action under their string names, a single time however
 * often it is called, and after the graph types that `behavior` needs.
 */
#include "board/BoardTypes.h"

#include <mutex>

#include "board/checkfolder.h"
#include "board/getlistFile.h"
#include "platform/engine/Reflection.h"
#include "platform/graph/ActionRegistry.h"
#include "platform/graph/GraphTypes.h"

namespace gr {

void register_board_types() {
  static std::once_flag once;
  std::call_once(once, [] {
    register_graph_types();  // StateGraph first: `behavior` refers to it
    ComponentRegistry::instance()
        .add<getlistFile>("getlistFile")
        .field("behavior", &getlistFile::behavior)
        .field("path", &getlistFile::path)
        .field("listTexture", &getlistFile::listTexture)
        .op("gettingNow", &getlistFile::gettingNow)
        .op("copyOldfile", &getlistFile::copyOldfile);
    // Only `inputFolder` carries the output flag: the action writes it, while `yes` and `no` are
    // events it fires.
    ActionRegistry::instance()
        .add<checkfolder>("checkfolder")
        .param("inputFolder", &checkfolder::inputFolder, {.output = true})
        .param("yes", &checkfolder::yes)
        .param("no", &checkfolder::no);
  });
}

}  // namespace gr
