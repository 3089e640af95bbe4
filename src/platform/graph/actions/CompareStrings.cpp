/*
 * Compares two strings on entry, optionally ignoring ASCII case, then stores the outcome, fires
 * the matching event and finishes.
 */
#include "platform/graph/actions/CompareStrings.h"

#include <algorithm>

namespace gr {
namespace {

// Changes only A to Z, whatever the locale; other bytes pass through, so accented letters must
// match exactly.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same(const std::string& a, const std::string& b, bool ignore_case) {
  if (!ignore_case) return a == b;
  // The size test has to come first, because std::equal is given no end for b and would read past
  // a shorter one.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

void CompareStrings::reset() {
  first = std::string();
  second = std::string();
  ignore_case = false;
  store_result = false;
  equal = EventParam();
  not_equal = EventParam();
}

void CompareStrings::on_enter() {
  const bool eq = same(first.get(), second.get(), ignore_case);
  store_result.set(eq);  // the output first, so the state the event reaches sees it
  fire(eq ? equal : not_equal);
  finish();
}

}  // namespace gr
