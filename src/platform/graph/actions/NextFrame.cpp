/*
 * Hands the entry over to a routine, which fires before it finishes.
 */
#include "platform/graph/actions/NextFrame.h"

namespace gr {

void NextFrame::reset() { sendEvent = EventParam(); }

void NextFrame::on_enter() { start_routine(go_on()); }

Routine NextFrame::go_on() {
  co_await next_frame();
  fire(sendEvent);
  finish();
}

}  // namespace gr
