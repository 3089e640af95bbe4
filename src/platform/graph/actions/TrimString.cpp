/*
 * Strips white space by shortening a view of the text, first from the front and then from the
 * back, and copies what is left into the result.
 */
#include "platform/graph/actions/TrimString.h"

#include <array>
#include <string_view>

namespace gr {
namespace {

// The UTF-8 forms of the white space taken away, longest first.
constexpr std::array<std::string_view, 9> kSpaces = {"\xEF\xBB\xBF", "\xE3\x80\x80", "\xC2\xA0", " ", "\t",
                                                     "\n",           "\r",           "\v",       "\f"};

// Gives the byte length of one white space character, 2 for the no-break space, or 0 to end the
// caller's loop.
std::size_t space_at_front(std::string_view s) {
  for (auto space : kSpaces)
    if (s.starts_with(space)) return space.size();
  return 0;
}

std::size_t space_at_back(std::string_view s) {
  for (auto space : kSpaces)
    if (s.ends_with(space)) return space.size();
  return 0;
}

}  // namespace

void TrimString::reset() {
  text = std::string();
  store_result = std::string();
}

void TrimString::on_enter() {
  const std::string whole = text.get();
  // The view points into whole, which must outlive it; text of white space alone is used up by the
  // first loop.
  std::string_view s = whole;
  while (std::size_t n = space_at_front(s)) s.remove_prefix(n);
  while (std::size_t n = space_at_back(s)) s.remove_suffix(n);
  store_result.set(std::string(s));
  finish();
}

}  // namespace gr
