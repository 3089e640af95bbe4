#pragma once
// Component `checkpref`: shows the hint that matches the stored setting "permission".
//
// checkNow() (bound by the scene): without the setting nothing happens; a stored 0 activates
// `noObject`, any other value `okObject`. Neither object is ever deactivated here. Nothing runs
// when the component starts or each frame.
#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"

namespace gr {

class checkpref : public Component {
 public:
  ObjectHandle ok_object;
  ObjectHandle no_object;

  void check_now();
};

}  // namespace gr
