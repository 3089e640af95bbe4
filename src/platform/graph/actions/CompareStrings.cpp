/*
 * Compares two strings on entering the state, stores the outcome, fires the matching event and
 * finishes within the same call.
 */
#include "platform/graph/actions/CompareStrings.h"

#include <algorithm>

namespace gr {
namespace {

// Folds A to Z only; other bytes, including those of accented letters, must match exactly.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same(const std::string& a, const std::string& b, bool ignore_case) {
  if (!ignore_case) return a == b;
  // The size test comes first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

void CompareStrings::reset() {
  first = std::string();
  second = std::string();
  ignoreCase = false;
  storeResult = false;
  equal = EventParam();
  notEqual = EventParam();
}

void CompareStrings::on_enter() {
  const bool eq = same(first.get(), second.get(), ignoreCase);
  storeResult.set(eq);  // the output first, so the state the event reaches sees it
  fire(eq ? equal : notEqual);
  finish();
}

}  // namespace gr
