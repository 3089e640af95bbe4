/*
 * Searches one string for another, stores the answer and then fires the matching event.
 */
#include "platform/graph/actions/StringContains.h"

#include <algorithm>

namespace gr {
namespace {

// Bytes from 0x80 up are left alone, so non-ASCII characters in UTF-8 match only exactly.
char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void StringContains::reset() {
  text = std::string();
  part = std::string();
  ignore_case = false;
  store_result = false;
  is_true = EventParam();
  is_false = EventParam();
}

void StringContains::on_enter() {
  const std::string haystack = text.get();
  const std::string needle = part.get();
  bool found;
  // With both strings empty std::search returns the end, which looks like a miss; the test for an
  // empty needle makes it a match, as find() does.
  if (ignore_case)
    found = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                        [](char a, char b) { return ascii_lower(a) == ascii_lower(b); }) != haystack.end() ||
            needle.empty();
  else
    found = haystack.find(needle) != std::string::npos;
  store_result.set(found);
  fire(found ? is_true : is_false);
  finish();
}

}  // namespace gr
