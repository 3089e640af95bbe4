/*
 * Asks the Java side whether external storage may be written, waits a frame, then fires the
 * matching event and finishes.
 */
#include "board/getPermiss.h"

#include "platform/java/JavaBridge.h"
#include "platform/java/JavaNames.h"
#include "platform/java/JavaValue.h"

namespace gr {

void getPermiss::reset() {
  is_true = EventParam();
  is_false = EventParam();
}

void getPermiss::on_enter() { start_routine(ask()); }

Routine getPermiss::ask() {
  {
    JavaHandle plugin = JavaBridge::current().find_class(java_names::kPermissionPlugin);
    // Kept in a member, so the answer outlives the block that releases the class handle.
    permission_checked = plugin.call_static("hasPermission", {JavaData(java_names::kWriteExternalStorage)}).as_bool();
  }  // the class handle goes before the wait
  co_await next_frame();
  fire(permission_checked ? is_true : is_false);
  finish();
}

}  // namespace gr
