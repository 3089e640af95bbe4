// The string actions: joining, searching, cutting between markers, trimming, lowering.
#include "GraphTestSupport.h"

namespace gr::testing {
namespace {

using TextActions = GraphFixture;

// The variable must be declared in the graph, because the result of the lookup is used without a
// check.
std::string text_of(StateGraph& g, const char* name) { return g.variables().find(name)->as_string(); }

TEST_F(TextActions, JoinStringsWritesEachPartAsTextWithTheSeparatorBetween) {
  struct Case {
    const char* parts;
    const char* separator;
    const char* expected;
  };
  // Parts and separators are pieces of JSON, so strings carry their own quotes. Numbers and bools
  // are written as text: 7 gives "7", 0.5 gives "0.5" and true gives "true".
  const std::vector<Case> cases = {
      {R"(["a", "b", "c"])", R"("")", "abc"},
      {R"(["clip", {"var": "n"}, ".gif"])", R"("")", "clip7.gif"},
      {R"([{"var": "path"}, 0.5, true])", R"(" | ")", "/w/x.gif | 0.5 | true"},
      {R"(["only"])", R"(", ")", "only"},
      {R"([])", R"(", ")", ""},
      {R"(["", ""])", R"("-")", "-"},  // empty parts still get their separator
  };
  for (const auto& c : cases) {
    // "out" starts as "old", so the case with no parts must really store an empty string to pass,
    // not merely skip the store.
    StateGraph& g = run_action(std::string(R"({"type": "JoinStrings", "parts": )") + c.parts +
                                   R"(, "separator": )" + c.separator + R"(, "storeResult": {"var": "out"}})",
                               R"({"n": {"kind": "int", "value": 7}, "path": {"kind": "string", "value": "/w/x.gif"},
                                   "out": {"kind": "string", "value": "old"}})");
    EXPECT_EQ(text_of(g, "out"), c.expected) << c.parts;
    EXPECT_EQ(g.current_state(), "Done");
  }
}

// The loader accepts the vector2 part and the error comes at run time. The message counts parts
// from 1, and the valid first part "a" must not end up in the variable on its own.
TEST_F(TextActions, JoinStringsRefusesAPartWithoutTextAndStoresNothing) {
  LogCapture log;
  StateGraph& g = run_action(R"({"type": "JoinStrings", "parts": ["a", {"var": "where"}], "storeResult": {"var": "out"}})",
                             R"({"where": {"kind": "vector2", "value": [1, 2]}, "out": {"kind": "string", "value": "old"}})");
  EXPECT_EQ(text_of(g, "out"), "old");
  EXPECT_TRUE(log.contains(LogLevel::Error, "part 2: a vector2 has no text"));
}

TEST_F(TextActions, StringContainsStoresAndFires) {
  struct Case {
    const char* text;
    const char* part;
    bool ignore_case;
    bool expected;
  };
  // An empty part is contained in any text, even an empty one. A part longer than the text is
  // simply not found.
  const std::vector<Case> cases = {
      {"clip.GIF", ".gif", false, false}, {"clip.GIF", ".gif", true, true}, {"clip.gif", "", false, true},
      {"", "", false, true},              {"", "a", false, false},          {"ab", "abc", true, false},
      {"Straße", "STRASSE", true, false},  // only ASCII letters fold
  };
  for (const auto& c : cases) {
    // The variable starts as the opposite of the expected answer, so a case passes only if the
    // action really stores its result.
    StateGraph& g = run_action(std::string(R"({"type": "StringContains", "text": ")") + c.text + R"(", "part": ")" +
                                   c.part + R"(", "ignoreCase": )" + (c.ignore_case ? "true" : "false") +
                                   R"(, "storeResult": {"var": "has"}, "isTrue": "yes", "isFalse": "no"})",
                               R"({"has": {"kind": "bool", "value": )" + std::string(c.expected ? "false" : "true") + "}}");
    EXPECT_EQ(g.variables().find("has")->as_bool(), c.expected) << c.text << " / " << c.part;
    EXPECT_EQ(g.current_state(), c.expected ? "yes" : "no") << c.text << " / " << c.part;
  }
}

TEST_F(TextActions, GetStringBetweenCutsTheFirstSpanOrFiresNotFoundAndKeepsTheVariable) {
  // The text is pasted into a JSON string below, so its quotes need a backslash. The raw literal
  // keeps those backslashes and the loader takes them away again.
  const std::string reply =
      R"(<?xml version=\"1.0\"?><data success=\"1\"><id>aB3</id><link>https://i.example.com/aB3.gif</link></data>)";
  struct Case {
    std::string text;
    const char* start;
    const char* end;
    const char* expected;  // nullptr: not found, the variable keeps "old"
  };
  // An empty span is still a find: "<link></link>" stores an empty string and fires "found". That
  // is why a miss is marked with nullptr and not with "".
  const std::vector<Case> cases = {
      {reply, "<link>", "</link>", "https://i.example.com/aB3.gif"},
      {"<b>1</b><b>2</b>", "<b>", "</b>", "1"},
      {"<link></link>", "<link>", "</link>", ""},
      {"x=5;y=6", "y=", "", "6"},       // no closing marker: to the end
      {"x=5;y=6", "", ";", "x=5"},      // no opening marker: from the start
      {"</link>a<link>b", "<link>", "</link>", nullptr},  // the closing marker must come after
      {"<link>never closed", "<link>", "</link>", nullptr},
      {"no markers at all", "<link>", "</link>", nullptr},
      {"", "<link>", "</link>", nullptr},
  };
  for (const auto& c : cases) {
    // The markers are constants while the text goes in through a variable. Both the stored string
    // and the fired event are checked, since a miss must fire "notFound" and also leave "old" in
    // place.
    StateGraph& g = run_action(R"({"type": "GetStringBetween", "text": {"var": "reply"}, "start": ")" +
                                   std::string(c.start) + R"(", "end": ")" + c.end +
                                   R"(", "storeResult": {"var": "link"}, "found": "yes", "notFound": "no"})",
                               R"({"reply": {"kind": "string", "value": ")" + c.text +
                                   R"("}, "link": {"kind": "string", "value": "old"}})");
    EXPECT_EQ(text_of(g, "link"), c.expected ? c.expected : "old") << c.text;
    EXPECT_EQ(g.current_state(), c.expected ? "yes" : "no") << c.text;
  }
}

TEST_F(TextActions, TrimStringTakesWhiteSpaceOffBothEndsOnly) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"  link \\r\\n", "link"},
      {"\\t a  b \\t", "a  b"},
      {"   ", ""},
      {"", ""},
      {"\u00a0\u3000word\ufeff", "word"},
      {"\u00e9t\u00e9 ", "\u00e9t\u00e9"},  // a letter that starts with the byte 0xC3 stays
  };
  for (const auto& c : cases) {
    // Source and result are the same variable, so trimming in place is covered as well.
    StateGraph& g = run_action(R"({"type": "TrimString", "text": {"var": "s"}, "storeResult": {"var": "s"}})",
                               R"({"s": {"kind": "string", "value": ")" + std::string(c.text) + R"("}})");
    EXPECT_EQ(text_of(g, "s"), c.expected) << c.text;
  }
}

TEST_F(TextActions, LowerStringLowersTheCapitalsOfLatinGreekAndCyrillicOnly) {
  struct Case {
    const char* text;
    const char* expected;
  };
  // A fixed distance between capital and small letter will not do. Adding 0x20 suits U+0410 to
  // U+0430, but it would turn × (U+00D7) into ÷ (U+00F7), while U+0401 needs 0x50 and U+0386 needs
  // 0x26. U+0130 becomes a plain ASCII i, and scripts without case pass through unchanged.
  const std::vector<Case> cases = {
      {"Clip.GIF", "clip.gif"},
      {"\u00c9T\u00c9 \u00d7 \u00de\u00df", "\u00e9t\u00e9 \u00d7 \u00fe\u00df"},  // × stays, ß has no capital here
      {"\u0141\u00d3D\u0179 \u0130 \u0178", "\u0142\u00f3d\u017a i \u00ff"},
      {"\u0394\u0395\u039b\u03a4\u0391 \u0386\u038f", "\u03b4\u03b5\u03bb\u03c4\u03b1 \u03ac\u03ce"},
      {"\u041c\u041e\u0421\u041a\u0412\u0410 \u0401", "\u043c\u043e\u0441\u043a\u0432\u0430 \u0451"},
      {"\u0645\u0631\u062d\u0628\u0627 \u65e5\u672c 42", "\u0645\u0631\u062d\u0628\u0627 \u65e5\u672c 42"},
  };
  for (const auto& c : cases) {
    StateGraph& g = run_action(R"({"type": "LowerString", "text": {"var": "s"}, "storeResult": {"var": "out"}})",
                               R"({"s": {"kind": "string", "value": ")" + std::string(c.text) + R"("}, "out": "string"})");
    EXPECT_EQ(text_of(g, "out"), c.expected) << c.text;
  }
}

TEST_F(TextActions, LowerStringKeepsBytesThatAreNotUtf8) {
  // The graph idles until "go", which leaves time to set the bytes from C++ instead of writing
  // malformed UTF-8 into the scene's JSON.
  load_and_start(one_graph(R"({"events": ["go"], "variables": {"s": "string"},
    "states": [{"name": "Idle", "transitions": {"go": "Lower"}},
               {"name": "Lower", "actions": [{"type": "LowerString", "text": {"var": "s"}, "storeResult": {"var": "s"}}]}]})"));
  // 0xff never occurs in UTF-8, and this first 0xc3 lacks its second byte. Both must stay, and the
  // Z after the broken lead byte must still be lowered and not swallowed as part of it. The valid
  // pair C3 89 (É) becomes C3 A9 (é).
  graph("G").variables().find("s")->set(std::string("AB\xff\xc3Z\xc3\x89"));
  graph("G").send_event("go");
  EXPECT_EQ(text_of(graph("G"), "s"), "ab\xff\xc3z\xc3\xa9");
}

}  // namespace
}  // namespace gr::testing
