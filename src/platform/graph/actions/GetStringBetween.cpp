/*
 * Cuts out the text between two markers in one pass on entry, fires found or not_found, and
 * finishes either way.
 */
#include "platform/graph/actions/GetStringBetween.h"

namespace gr {

void GetStringBetween::reset() {
  text = std::string();
  start = std::string();
  end = std::string();
  store_result = std::string();
  found = EventParam();
  not_found = EventParam();
}

void GetStringBetween::on_enter() {
  const std::string whole = text.get();
  const std::string opening = start.get();
  const std::string closing = end.get();
  // An empty opening marker is found at position 0, which makes the cut begin at the start of the
  // text.
  const std::size_t at = whole.find(opening);
  std::size_t stop = std::string::npos;
  if (at != std::string::npos) {
    const std::size_t from = at + opening.size();
    // Searching from behind the opening marker lets both markers be the same: with "|" twice,
    // "a|b|c" gives from 2 and stop 3, so "b" is cut out.
    stop = closing.empty() ? whole.size() : whole.find(closing, from);
    if (stop != std::string::npos) {
      store_result.set(whole.substr(from, stop - from));
      fire(found);
      finish();
      return;
    }
  }
  fire(not_found);
  finish();
}

}  // namespace gr
