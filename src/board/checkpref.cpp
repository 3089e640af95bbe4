/*
 * Turns the stored permission answer into the activation of one of two objects.
 */
#include "board/checkpref.h"

#include "board/BoardNames.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/storage/StoredSettings.h"

namespace gr {

void checkpref::check_now() {
  const StoredSettings& settings = service<StoredSettings>();
  // Tested first, so that a missing answer is not taken for a stored refusal.
  if (!settings.has_key(board_names::kPermissionSetting)) return;
  if (settings.get_int(board_names::kPermissionSetting) != 0)
    ok_object->set_active(true);
  else
    no_object->set_active(true);
}

}  // namespace gr
