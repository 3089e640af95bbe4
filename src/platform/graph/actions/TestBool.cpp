/*
 * Fires one of two events by the bool's current value, on entry and, with every_frame, again on
 * each update.
 */
#include "platform/graph/actions/TestBool.h"

namespace gr {

void TestBool::reset() {
  value = false;
  is_true = EventParam();
  is_false = EventParam();
  every_frame = false;
}

void TestBool::on_enter() {
  fire(value.get() ? is_true : is_false);
  if (!every_frame) finish();
}

void TestBool::on_update() { fire(value.get() ? is_true : is_false); }

}  // namespace gr
