/*
 * Applies a named operation to two ints and stores the result only if it fits in an int.
 * work_out() either returns a value or fills in a reason, and on_enter() turns that reason into a
 * log entry. The name is vetted by check() at load time, so on_enter() can parse it without
 * testing for failure.
 */
#include "platform/graph/actions/IntOperation.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "platform/engine/Log.h"
#include "platform/graph/actions/Arithmetic.h"

namespace gr {
namespace {

// The result, or nothing (with the reason) when there is none in the int range.
std::optional<int> work_out(Arithmetic op, int a, int b, std::string& why) {
  int out = 0;
  switch (op) {
    case Arithmetic::Add:
      // The builtin returns true on overflow, so 2147483647 + 1 breaks out of the switch to the
      // range message below instead of being undefined behaviour.
      if (!__builtin_add_overflow(a, b, &out)) return out;
      break;
    case Arithmetic::Subtract:
      if (!__builtin_sub_overflow(a, b, &out)) return out;
      break;
    case Arithmetic::Multiply:
      if (!__builtin_mul_overflow(a, b, &out)) return out;
      break;
    case Arithmetic::Divide:
    case Arithmetic::Remainder:
      if (b == 0) {
        why = "division by zero";
        return std::nullopt;
      }
      // INT_MIN / -1 would be 2147483648, one more than an int holds, and C++ leaves both / and %
      // undefined for this pair. The remainder is mathematically 0, so it is returned without
      // dividing; the quotient is reported as out of range.
      if (a == INT_MIN && b == -1) {
        if (op == Arithmetic::Remainder) return 0;
        break;
      }
      // Both round towards zero: -7 and 2 give the quotient -3 and the remainder -1.
      return op == Arithmetic::Divide ? a / b : a % b;
    case Arithmetic::Min: return std::min(a, b);
    case Arithmetic::Max: return std::max(a, b);
  }
  why = "the result is outside the int range";
  return std::nullopt;
}

}  // namespace

void IntOperation::reset() {
  first = 0;
  second = 0;
  operation = "add";
  store_result = 0;
}

std::string IntOperation::check() const { return check_arithmetic(operation); }

void IntOperation::on_enter() {
  const int a = first.get();
  const int b = second.get();
  std::string why;
  if (auto result = work_out(*parse_arithmetic(operation), a, b, why))
    store_result.set(*result);
  else
    Log::error(describe() + ": " + std::to_string(a) + " " + operation + " " + std::to_string(b) + ": " + why +
               "; nothing stored");
  // Also reached after an error, with the result variable left as it was.
  finish();
}

}  // namespace gr
