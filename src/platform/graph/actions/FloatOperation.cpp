/*
 * Applies a named operation to two floats and stores the result if it is usable. check() vets the
 * name at load time; on_enter() reads both inputs, calculates first and judges the outcome
 * afterwards, since float division by zero yields an infinity or NaN rather than stopping the
 * program.
 */
#include "platform/graph/actions/FloatOperation.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Log.h"
#include "platform/graph/actions/Arithmetic.h"
#include "platform/graph/actions/TextFormat.h"

namespace gr {
namespace {

float work_out(Arithmetic op, float a, float b) {
  switch (op) {
    case Arithmetic::Add: return a + b;
    case Arithmetic::Subtract: return a - b;
    case Arithmetic::Multiply: return a * b;
    case Arithmetic::Divide: return a / b;
    // fmod keeps the sign of the dividend: -7 and 3 give -1, not 2.
    case Arithmetic::Remainder: return std::fmod(a, b);
    case Arithmetic::Min: return std::min(a, b);
    case Arithmetic::Max: return std::max(a, b);
  }
  return a;
}

}  // namespace

void FloatOperation::reset() {
  first = 0.0f;
  second = 0.0f;
  operation = "add";
  store_result = 0.0f;
}

std::string FloatOperation::check() const { return check_arithmetic(operation); }

void FloatOperation::on_enter() {
  const float a = first.get();
  const float b = second.get();
  // Dereferencing without a test relies on check() having refused unknown names.
  const Arithmetic op = *parse_arithmetic(operation);
  const float result = work_out(op, a, b);
  std::string why;
  // Tested on b before the general case, because 1 / 0 would otherwise be reported only as a
  // result that is not finite. Negative zero also compares equal to 0 and is caught.
  if (b == 0 && (op == Arithmetic::Divide || op == Arithmetic::Remainder))
    why = "division by zero";
  else if (!std::isfinite(result))
    why = "the result is not a finite number";
  if (why.empty())
    store_result.set(result);
  else
    Log::error(describe() + ": " + value_text(a) + " " + operation + " " + value_text(b) + ": " + why +
               "; nothing stored");
  // Finishes after an error as well, so what follows sees the old value of the result variable.
  finish();
}

}  // namespace gr
