#include "platform/graph/actions/CompareInts.h"

namespace gr {

void CompareInts::reset() {
  first = 0;
  second = 0;
  equal = EventParam();
  lessThan = EventParam();
  greaterThan = EventParam();
  everyFrame = false;
}

void CompareInts::compare() {
  const int a = first.get();
  const int b = second.get();
  fire(a == b ? equal : a < b ? lessThan : greaterThan);
}

void CompareInts::on_enter() {
  compare();
  if (!everyFrame) finish();
}

void CompareInts::on_update() { compare(); }

}  // namespace gr
