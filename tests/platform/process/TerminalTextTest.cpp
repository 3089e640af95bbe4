/*
 * Feeds terminal_text raw byte strings, valid and malformed, and compares each with the exact text
 * expected back.
 */
#include <gtest/gtest.h>

#include "platform/process/TerminalText.h"

namespace gr {
namespace {

TEST(TerminalText, ValidUtf8StaysAndEveryOtherByteIsEscaped) {
  // The literal is split after \xFF because b is a hex digit and would extend the escape. A
  // truncated sequence is escaped byte by byte.
  const std::pair<std::string, std::string> cases[] = {
      {"caf\xC3\xA9 \xE2\x98\x83 \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x98\x83 \xF0\x9F\x98\x80"},
      {"line\tone\nline two", "line\tone\nline two"},
      {"a\xFF" "b", "a\\xffb"},
      {"\x1B[2Jgone", "\\x1b[2Jgone"},
      {"bell\x07 del\x7F cr\r", "bell\\x07 del\\x7f cr\\x0d"},
      {"cut \xE2\x82", "cut \\xe2\\x82"},
      {"overlong \xC0\xAF", "overlong \\xc0\\xaf"},
      {"surrogate \xED\xA0\x80", "surrogate \\xed\\xa0\\x80"},
      {"past the end \xF4\x90\x80\x80", "past the end \\xf4\\x90\\x80\\x80"},
      {"stray \x80 continuation", "stray \\x80 continuation"},
  };
  for (const auto& [raw, shown] : cases) EXPECT_EQ(terminal_text(raw), shown);
}

}  // namespace
}  // namespace gr
