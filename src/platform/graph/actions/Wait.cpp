/*
 * Fires the event and finishes, at once for a time of 0 or less, otherwise from a routine that
 * first waits.
 */
#include "platform/graph/actions/Wait.h"

namespace gr {

void Wait::reset() {
  time = 1.0f;
  realTime = false;
  finishEvent = EventParam();
}

void Wait::on_enter() {
  const float t = time.get();
  if (t <= 0) {
    fire(finishEvent);
    finish();
    return;
  }
  start_routine(wait(t, realTime.get()));
}

Routine Wait::wait(double duration, bool real) {
  if (real)
    co_await seconds_realtime(duration);
  else
    co_await seconds(duration);
  fire(finishEvent);
  finish();
}

}  // namespace gr
