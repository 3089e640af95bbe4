#pragma once
// `loadspriteandcreat`: fills a picker with one tile per sprite of a built-in resource folder.
//
// When first enabled it waits for the end of that frame, loads every asset of the folder
// `inputFolder` (ResourceFolders, in the folder's order) and, for each, makes a copy of
// `tileTemplate` under its own object: a sprite goes into the copy's image and the first text
// label on the copy or below it gets the name of the sprite's texture; any other asset (a plain
// texture, a text file) leaves the copy without a sprite and the copy is destroyed again. Tiles are
// made directly, not through the pool, and stay. A template without an image on its root, or a
// sprite tile without a label, stops the routine with an error at that asset.
//
// Scene names: inputFolder (string), tileTemplate (object).
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"

namespace gr {

class loadspriteandcreat : public Component {
 public:
  std::string folder;
  ObjectHandle tile_template;

  void on_enable() override;

 private:
  Routine make_tiles();
  bool ran_ = false;
};

}  // namespace gr
