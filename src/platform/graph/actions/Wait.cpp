/*
 * Runs the wait as a routine that fires the event and finishes; a time of 0 or less does both at
 * once, without a routine.
 */
#include "platform/graph/actions/Wait.h"

namespace gr {

void Wait::reset() {
  time = 1.0f;
  real_time = false;
  finish_event = EventParam();
}

void Wait::on_enter() {
  const float t = time.get();
  if (t <= 0) {
    fire(finish_event);
    finish();
    return;
  }
  // Both parameters are read once here, so changing their variables later does not alter a running
  // wait.
  start_routine(wait(t, real_time.get()));
}

Routine Wait::wait(double duration, bool real) {
  if (real)
    co_await seconds_realtime(duration);
  else
    co_await seconds(duration);
  fire(finish_event);
  finish();
}

}  // namespace gr
