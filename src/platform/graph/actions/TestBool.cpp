/*
 * Picks one of two events from the bool's current value, on entry and again on each update.
 */
#include "platform/graph/actions/TestBool.h"

namespace gr {

void TestBool::reset() {
  value = false;
  isTrue = EventParam();
  isFalse = EventParam();
  everyFrame = false;
}

void TestBool::on_enter() {
  fire(value.get() ? isTrue : isFalse);
  if (!everyFrame) finish();
}

void TestBool::on_update() { fire(value.get() ? isTrue : isFalse); }

}  // namespace gr
