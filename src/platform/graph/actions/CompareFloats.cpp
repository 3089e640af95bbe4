#include "platform/graph/actions/CompareFloats.h"

#include <algorithm>
#include <cmath>

namespace gr {

void CompareFloats::reset() {
  first = 0.0f;
  second = 0.0f;
  tolerance = 0.0f;
  equal = EventParam();
  lessThan = EventParam();
  greaterThan = EventParam();
  notANumber = EventParam();
  everyFrame = false;
}

void CompareFloats::compare() {
  const float a = first.get();
  const float b = second.get();
  if (std::isnan(a) || std::isnan(b)) return fire(notANumber);
  if (a == b || std::fabs(a - b) <= std::max(0.0f, tolerance.get())) return fire(equal);
  fire(a < b ? lessThan : greaterThan);
}

void CompareFloats::on_enter() {
  compare();
  if (!everyFrame) finish();
}

void CompareFloats::on_update() { compare(); }

}  // namespace gr
