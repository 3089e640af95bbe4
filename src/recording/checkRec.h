#pragma once
// Component `checkRec`: mirrors its public flag `recorded` (which scene data changes) into the
// bool "canRecord" as the state graph on its own object sees it (the graph's own variable, else
// the board's).
//
// When the object first wakes it copies `recorded` there and starts the watcher `checkAnim`, which
// polls once per frame until `recorded` differs from the value last copied (`oldChk`), copies it
// again, starts a fresh watcher and ends: exactly one watcher runs for the object's life. A flag
// switched and switched back between two polls is never seen. Without a state graph on the object
// the start stops with an error in the log and nothing is mirrored.
#include "platform/engine/Component.h"

namespace gr {

class checkRec : public Component {
 public:
  bool recorded = false;

  void awake() override;
  Routine check_anim();

 private:
  // Writes `recorded` into "canRecord" and remembers it.
  void mirror();
  bool oldChk = false;
};

}  // namespace gr
