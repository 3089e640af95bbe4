/*
 * Suspends a routine until the next frame, then fires the event and finishes.
 */
#include "platform/graph/actions/NextFrame.h"

namespace gr {

void NextFrame::reset() { event_to_send = EventParam(); }

void NextFrame::on_enter() { start_routine(go_on()); }

Routine NextFrame::go_on() {
  co_await next_frame();
  fire(event_to_send);
  finish();
}

}  // namespace gr
