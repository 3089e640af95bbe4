#include "board/checkfolder.h"

#include "board/WorkFolder.h"
#include "platform/engine/Engine.h"
#include "platform/services/Storage.h"

namespace gr {

void checkfolder::reset() {
  input_folder = std::string();
  yes = EventParam();
  no = EventParam();
}

void checkfolder::on_enter() {
  const std::string folder = work_folder_slash(engine().service<Storage>().data_folder());
  // The output first: the state that the event reaches reads it.
  input_folder.set(folder);
  fire(folder_exists(folder) ? yes : no);
}

}  // namespace gr
