#include "platform/java/HostActivity.h"

#include "platform/java/JavaNames.h"

namespace gr {

HostActivity HostActivity::read(JavaBridge& bridge) {
  HostActivity host;
  host.player_class_ = bridge.find_class(java_names::kPlayerClass);
  // If this throws, `host` is destroyed here and releases the class handle.
  host.activity_ = host.player_class_.get_static_object(java_names::kCurrentActivity);
  return host;
}

}  // namespace gr
