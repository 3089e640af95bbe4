#include "app/Registration.h"

#include <mutex>

#include "board/BoardTypes.h"
#include "platform/graph/GraphTypes.h"

namespace gr::app {

void register_all_types() {
  static std::once_flag once;
  std::call_once(once, [] {
    // One line a layer; each layer's function registers its own types.
    register_graph_types();
    register_board_types();
  });
}

}  // namespace gr::app
