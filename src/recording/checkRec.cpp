/*
 * Copies a flag into a graph variable whenever it changes, by a routine that waits, copies and
 * starts its successor.
 */
#include "recording/checkRec.h"

#include <stdexcept>

#include "platform/engine/GameObject.h"
#include "platform/graph/StateGraph.h"

namespace gr {

void checkRec::mirror() {
  StateGraph* graph = first_graph(game_object());
  if (!graph) throw std::runtime_error("checkRec needs a state graph on its object to set \"canRecord\"");
  graph->get_bool("canRecord")->set(recorded);
  oldChk = recorded;
}

void checkRec::awake() {
  mirror();
  start_routine(check_anim());
}

Routine checkRec::check_anim() {
  auto changed = [this] { return recorded != oldChk; };
  co_await until(changed);
  // Must precede the new watcher: it updates `oldChk`, without which the next wait would end at
  // once.
  mirror();
  start_routine(check_anim());
}

}  // namespace gr
