/*
 * Pins down how key names written as text turn into key presses and back: accepted spellings are
 * parsed and printed in canonical form, presses are compared by value, and malformed names must
 * give an error that quotes them. Parsing reports failure through its result, while building a
 * press directly from an unusable character throws.
 */
#include "platform/engine/KeyPress.h"

#include <gtest/gtest.h>

namespace gr {
namespace {

TEST(KeyPress, NamesParseToOneCanonicalSpelling) {
  struct Case {
    const char* written;
    const char* canonical;
  };
  for (const Case& c : {
           // Case is ignored throughout, and modifiers print as ctrl, alt, shift whatever order
           // they were written in, so "alt+shift+ctrl+Tab" becomes "ctrl+alt+shift+Tab".
           Case{"Escape", "Escape"},
           Case{"esc", "Escape"},
           Case{"RETURN", "Enter"},
           Case{"Del", "Delete"},
           Case{"ctrl+z", "ctrl+z"},
           Case{"Ctrl+Z", "ctrl+z"},  // a letter's case is not a shift
           Case{"shift+ctrl+z", "ctrl+shift+z"},
           Case{"alt+shift+ctrl+Tab", "ctrl+alt+shift+Tab"},
           Case{"shift+left", "shift+Left"},
           Case{"pageup", "PageUp"},
           Case{"7", "7"},
           Case{"ctrl+/", "ctrl+/"},
           Case{"ctrl+-", "ctrl+-"},
       }) {
    Result<KeyPress> k = KeyPress::parse(c.written);
    // Stops the test at the first refused name, since the value is read straight after.
    ASSERT_TRUE(k.ok()) << c.written << ": " << k.error();
    EXPECT_EQ(k.value().name(), c.canonical) << c.written;
    // The canonical name reads back as the same press.
    EXPECT_EQ(KeyPress::parse(k.value().name()).value(), k.value()) << c.written;
  }
}

TEST(KeyPress, PressesCompareByKeyAndModifiers) {
  // The capital 'Z' folds to z without adding shift, so only the ctrl flag counts.
  EXPECT_EQ(KeyPress::parse("ctrl+z").value(), KeyPress::character_key('Z', true));
  EXPECT_NE(KeyPress::parse("ctrl+z").value(), KeyPress::parse("ctrl+shift+z").value());
  EXPECT_NE(KeyPress::parse("z").value(), KeyPress::parse("ctrl+z").value());
  EXPECT_NE(KeyPress(KeyPress::Key::Escape), KeyPress(KeyPress::Key::Enter));
  EXPECT_THROW(KeyPress::character_key(' '), std::invalid_argument);
  // '+' separates the parts of a name, so it cannot be a key itself; "ctrl++" is refused below for
  // the same reason.
  EXPECT_THROW(KeyPress::character_key('+'), std::invalid_argument);
}

TEST(KeyPress, ABadNameIsRefusedSayingWhatIsWrong) {
  struct Case {
    const char* written;
    const char* message;
  };
  for (const Case& c : {
           Case{"", "no key after the modifiers"},
           Case{"ctrl+", "no key after the modifiers"},
           Case{"+z", "an empty part before '+'"},
           Case{"ctrl++", "an empty part before '+'"},
           Case{"meta+z", "\"meta\" is not a modifier"},
           Case{"shift+Shift+a", "\"Shift\" is given twice"},
           Case{"Escap", "\"Escap\" is not a key"},
           Case{"zz", "\"zz\" is not a key"},
           Case{"ctrl+é", "is not a key"},
           Case{" ", "\" \" is not a key"},
       }) {
    Result<KeyPress> k = KeyPress::parse(c.written);
    ASSERT_FALSE(k.ok()) << c.written;
    // The error must quote the whole name as written, not just the bad part: "meta+z" appears in
    // full beside "meta".
    EXPECT_NE(k.error().find(std::string("key \"") + c.written + "\""), std::string::npos) << k.error();
    EXPECT_NE(k.error().find(c.message), std::string::npos) << c.written << " gave: " << k.error();
  }
}

}  // namespace
}  // namespace gr
