#pragma once
// The host activity, read for one request: the handle of the player class and the handle of the
// activity in its static field `currentActivity` (see JavaNames.h).
//
// Holds both handles; they are released in the reverse order of taking them (activity first,
// then the class) when the HostActivity goes, also on the way out of a throwing call. Keep it as
// a local of the request that uses it. A bridge failure while reading it is thrown as is.
#include "platform/java/JavaBridge.h"
#include "platform/java/JavaHandle.h"

namespace gr {

class HostActivity {
 public:
  static HostActivity read(JavaBridge& bridge);

  const JavaHandle& activity() const { return activity_; }

 private:
  HostActivity() = default;

  // Declaration order is taking order; members are destroyed in reverse.
  JavaHandle player_class_;
  JavaHandle activity_;
};

}  // namespace gr
