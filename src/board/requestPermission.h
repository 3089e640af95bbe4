#pragma once
// Graph action `requestPermission`: opens the app's page in the system settings, where the user
// can grant the storage permission, and finishes at once, firing no event.
//
// Through the bridge: the host activity's getPackageName; android.net.Uri.fromParts("package",
// <name>, null); a new android.content.Intent("android.settings.APPLICATION_DETAILS_SETTINGS",
// uri); addCategory("android.intent.category.DEFAULT"); setFlags(FLAG_ACTIVITY_NEW_TASK); the
// activity's startActivity(intent). Every handle is released, in reverse order of taking, also
// when a step fails. Any failure (no activity, no settings page) is logged and swallowed: the
// action finishes in every case. On the desktop the page is the app's data folder, shown by the
// desktop's opener.
//
// No parameters.
#include "platform/graph/Action.h"

namespace gr {

class requestPermission : public Action {
 public:
  void on_enter() override;
};

}  // namespace gr
