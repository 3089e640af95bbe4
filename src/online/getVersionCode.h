#pragma once
// Graph action `getVersionCode`: stores the app's own version code in `versionCode` and
// finishes. The code comes from the package manager through the Java bridge (the host activity's
// getPackageManager().getPackageInfo(getPackageName(), 0).versionCode). A bridge failure is
// logged and leaves the variable as it was; the action finishes either way.
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class getVersionCode : public Action {
 public:
  IntParam version_code;

  void reset() override { version_code = 0; }
  void on_enter() override;
};

}  // namespace gr
