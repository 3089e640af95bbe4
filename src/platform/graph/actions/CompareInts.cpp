/*
 * Fires exactly one of three events for two ints on entry, and does so again on each update when
 * every_frame has kept the action from finishing.
 */
#include "platform/graph/actions/CompareInts.h"

namespace gr {

void CompareInts::reset() {
  first = 0;
  second = 0;
  equal = EventParam();
  less_than = EventParam();
  greater_than = EventParam();
  every_frame = false;
}

void CompareInts::compare() {
  const int a = first.get();
  const int b = second.get();
  // Comparing directly instead of by the sign of a - b avoids overflow for values far apart.
  fire(a == b ? equal : a < b ? less_than : greater_than);
}

void CompareInts::on_enter() {
  compare();
  if (!every_frame) finish();
}

void CompareInts::on_update() { compare(); }

}  // namespace gr
