/*
 * Compares two floats and fires one of four events. Entry and update share compare(), so
 * every_frame only decides whether the action finishes after the first comparison.
 */
#include "platform/graph/actions/CompareFloats.h"

#include <algorithm>
#include <cmath>

namespace gr {

void CompareFloats::reset() {
  first = 0.0f;
  second = 0.0f;
  tolerance = 0.0f;
  equal = EventParam();
  less_than = EventParam();
  greater_than = EventParam();
  not_a_number = EventParam();
  every_frame = false;
}

void CompareFloats::compare() {
  const float a = first.get();
  const float b = second.get();
  // Must come first: comparisons with NaN are false, so it would otherwise end up as greater_than.
  if (std::isnan(a) || std::isnan(b)) return fire(not_a_number);
  // The a == b test is needed for two equal infinities, whose difference is NaN and would fail the
  // tolerance test.
  if (a == b || std::fabs(a - b) <= std::max(0.0f, tolerance.get())) return fire(equal);
  fire(a < b ? less_than : greater_than);
}

void CompareFloats::on_enter() {
  compare();
  if (!every_frame) finish();
}

void CompareFloats::on_update() { compare(); }

}  // namespace gr
