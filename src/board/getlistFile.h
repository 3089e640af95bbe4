#pragma once
// Component `getlistFile`: lists the work folder and moves its files into the data folder.
//
//   behavior     a state graph reference set by the scene (no code here uses it)
//   path         the work folder followed by "/", set when the component starts
//   listTexture  full paths of every file found at the last listing
//
// start()      sets `path`, then lists it (gettingNow).
// gettingNow   stores the full path of every file directly inside `path` (no subfolders, any
//              name) in `listTexture` and logs their count; a missing folder lists as empty.
// copyOldfile  (a routine the scene starts) moves every file of the work folder into the data
//              folder, one file per frame, then removes the emptied work folder and lists again.
//
// Migration safety: each file is copied with copy_file_safely (never overwriting; complete and
// of the source's size, or absent), and the source is deleted only after the copy is there and
// still has the source's size. So a migration killed at any moment leaves every file whole in at
// least one of the two folders. A name already taken in the data folder stops the migration at
// that file (it and the later ones stay in the work folder); so does any copy or delete failure
// (logged). A subfolder left in the work folder keeps the folder and skips the final listing.
// When the work folder is the data folder itself (a data folder without the phone's layout),
// every file clashes with itself and the migration stops at the first; the folder is never
// removed.
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/graph/StateGraph.h"

namespace gr {

class getlistFile : public Component {
 public:
  Ref<StateGraph> behavior;
  std::string path;
  std::vector<std::string> list_texture;

  void start() override;

  void getting_now();
  Routine copy_old_file();
  // copyOldfile for a given data folder instead of the Storage service's (a platform whose data
  // folder lies elsewhere, and tests of that case).
  Routine copyOldfileFrom(std::string data_folder);
};

}  // namespace gr
