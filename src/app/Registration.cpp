#include "app/Registration.h"

#include <mutex>

namespace gr::app {

void register_all_types() {
  static std::once_flag once;
  std::call_once(once, [] {
    // One line a layer; each layer's function registers its own types.
  });
}

}  // namespace gr::app
