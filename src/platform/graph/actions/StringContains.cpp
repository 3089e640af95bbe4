#include "platform/graph/actions/StringContains.h"

#include <algorithm>

namespace gr {
namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void StringContains::reset() {
  text = std::string();
  part = std::string();
  ignoreCase = false;
  storeResult = false;
  isTrue = EventParam();
  isFalse = EventParam();
}

void StringContains::on_enter() {
  const std::string haystack = text.get();
  const std::string needle = part.get();
  bool found;
  if (ignoreCase)
    found = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                        [](char a, char b) { return ascii_lower(a) == ascii_lower(b); }) != haystack.end() ||
            needle.empty();
  else
    found = haystack.find(needle) != std::string::npos;
  storeResult.set(found);
  fire(found ? isTrue : isFalse);
  finish();
}

}  // namespace gr
