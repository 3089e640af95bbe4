#pragma once
// Graph action `getPermiss`: asks the runtime-permission plugin whether the storage permission is
// held and, one frame later, fires `isTrue` or `isFalse` (exactly one) and finishes.
//
// The answer is read when the state is entered (each entry asks again), from the plugin's static
// hasPermission("android.permission.WRITE_EXTERNAL_STORAGE"), and kept in `checkPer`. A bridge
// failure ends the routine with the failure in the log; no event is fired then.
//
// Parameters, in order: isTrue (event), isFalse (event).
#include "platform/graph/Action.h"

namespace gr {

class getPermiss : public Action {
 public:
  EventParam is_true;
  EventParam is_false;
  bool permission_checked = false;

  void reset() override;
  void on_enter() override;

 private:
  Routine ask();
};

}  // namespace gr
