/*
 * Switches the target object on or off on entry; a target that cannot be resolved is logged, and
 * finish() follows either way.
 */
#include "platform/graph/actions/SetActive.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace gr {

void SetActive::reset() {
  target.use_owner();
  activate = true;
}

void SetActive::on_enter() {
  if (GameObject* object = resolve(target))
    object->set_active(activate.get());
  else
    Log::warning(describe() + ": the target object is not set or is gone");
  finish();
}

}  // namespace gr
