/*
 * Feeds literal texts to parse_batch_rows and checks the Result that comes back: column names and
 * rows of values on success, an error text that begins with the given file name otherwise. The
 * first test walks a table of cases, each of which expects either a table or a refusal. The second
 * checks the row numbers, the start lines and the lookup of a value by column name. The cases
 * share no state, so they can be added to or reordered freely.
 */
#include "app/BatchRows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace gr::app {
namespace {

using Table = std::vector<std::vector<std::string>>;  // the header, then each row's values

// One text and its outcome. An empty refused marks a text that must parse, and then expected is
// compared; with refused filled in, expected stays {} and is not looked at.
struct RowsCase {
  const char* what;
  std::string text;
  Table expected;       // when the text is read
  std::string refused;  // else: what the message says (after "rows.csv: ")
};

// Both forms of the list and every refusal of the reader: what a row holds after quoting and
// JSON are undone, and the message (with its line) when the file is refused.
TEST(BatchRows, ReadsCsvAndJsonLinesAndRefusesWhatIsMalformed) {
  const std::vector<RowsCase> cases = {
      {"plain CSV, LF", "title,subtitle\nHello,World\nBye,\n", {{"title", "subtitle"}, {"Hello", "World"}, {"Bye", ""}}, ""},
      {"CRLF, no final line end, blank lines skipped", "title,subtitle\r\n\r\nA,B\r\n\r\nC,D",
       {{"title", "subtitle"}, {"A", "B"}, {"C", "D"}}, ""},
      {"CR-only line ends, a quoted last field before a final CR", "title,subtitle\rA,\"B\"\r\"C\r2\",D\r",
       {{"title", "subtitle"}, {"A", "B"}, {"C\r2", "D"}}, ""},
      {"a quoted last field before a final CRLF and none at the end", "title\r\n\"A\"\r\n\"B\"",
       {{"title"}, {"A"}, {"B"}}, ""},
      {"quoted commas, doubled quotes, line breaks", "title,subtitle\n\"Hello, world\",\"say \"\"hi\"\"\"\n\"two\nlines\",\"\"\n",
       {{"title", "subtitle"}, {"Hello, world", "say \"hi\""}, {"two\nlines", ""}}, ""},
      {"header blanks trimmed, values kept, BOM dropped", "\xEF\xBB\xBF title , name\n  x , y \n",
       {{"title", "name"}, {"  x ", " y "}}, ""},
      {"UTF-8 and emoji", "title\nÜber 日本 \xF0\x9F\x98\x80\n", {{"title"}, {"Über 日本 \xF0\x9F\x98\x80"}}, ""},
      {"JSON lines: keys in first-seen order, numbers as text, null and missing as none",
       "{\"title\": \"Hi\", \"name\": \"a\"}\n\n{\"subtitle\": 2024, \"title\": null}\n{\"title\": \"x\\ny \\u00e9\"}\n",
       {{"title", "name", "subtitle"}, {"Hi", "a", ""}, {"", "", "2024"}, {"x\ny é", "", ""}}, ""},
      {"empty file", "", {}, "the file is empty"},
      {"only blank lines", "\n \n", {}, "the file is empty"},
      {"a header but no rows", "title,subtitle\n", {}, "a header but no rows"},
      {"a header name twice", "title,title\na,b\n", {}, "line 1: the header names the column 'title' twice"},
      {"an empty header name", "title,,name\na,b,c\n", {}, "line 1: column 2 of the header has no name"},
      {"too many fields", "title\nA\nB,C\n", {}, "line 3: row 2 has 2 fields, but the header names 1 column"},
      {"too few fields (line counted past a quoted break)", "title,subtitle\n\"a\nb\",c\nd\n", {},
       "line 4: row 2 has 1 field, but the header names 2 columns"},
      {"lines counted over CR-only line ends", "title,subtitle\ra,b\r\"c\rd\",e\rf\r", {},
       "line 5: row 3 has 1 field, but the header names 2 columns"},
      {"a quote that never closes", "title\nok\n\"open\nand on\n", {}, "line 3: the quoted field that starts here has no closing quote"},
      {"a quote inside an unquoted field", "title\nsay \"hi\"\n", {}, "line 2: a quote inside a field that does not start with one"},
      {"text after a closing quote", "title\n\"hi\" there\n", {}, "line 2: text after the closing quote"},
      {"bytes that are not UTF-8", "title\nok\n\xC3(\n", {}, "line 3: the text is not UTF-8"},
      {"an overlong UTF-8 form", "title\n\xC0\xAF\n", {}, "line 2: the text is not UTF-8"},
      {"a JSON line that is no object", "{\"title\": \"a\"}\n[\"b\"]\n", {}, "line 2: row 2 is no JSON object"},
      {"a JSON line cut short", "{\"title\": \"a\"}\n{\"title\": \n", {}, "line 2: row 2 is no JSON object"},
      {"a JSON value that is a list", "{\"title\": [\"a\"]}\n", {}, "line 1: row 1 holds a list or an object inside its object"},
      {"deep nesting refused before parsing", "{\"t\": " + std::string(100000, '[') + "\n", {},
       "line 1: row 1 holds a list or an object"},
      {"a JSON value that is true", "{\"title\": true}\n", {}, "line 1: row 1: \"title\" is true or false; give text"},
  };
  for (const RowsCase& c : cases) {
    // Adds the case's label to any failure reported in this turn of the loop, as all cases share
    // the same assertions.
    SCOPED_TRACE(c.what);
    const Result<BatchRows> read = parse_batch_rows(c.text, "rows.csv");
    if (!c.refused.empty()) {
      // ASSERT leaves the whole test here, because the lines below read error(), which belongs to
      // a failed Result.
      ASSERT_FALSE(read.ok());
      EXPECT_EQ(read.error().rfind("rows.csv: ", 0), 0u) << read.error();
      // A search, not an equality: a case may give just the start of the reason, as the deep
      // nesting one does, which stops at "a list or an object".
      EXPECT_NE(read.error().find(c.refused), std::string::npos) << read.error();
      continue;
    }
    ASSERT_TRUE(read.ok()) << read.error();
    // The column names go in as the first line, which gives got the shape of Table. One comparison
    // then covers the names, the values and the order of both.
    Table got = {read.value().columns};
    for (const BatchRow& row : read.value().rows) got.push_back(row.values);
    EXPECT_EQ(got, c.expected);
  }
}

// Row numbers count the list's rows (the header is none); lines are where each row starts.
TEST(BatchRows, RowsKnowTheirNumberAndTheLineTheyStartOn) {
  const Result<BatchRows> read = parse_batch_rows("title\n\n\"a\nb\"\nc\n", "rows.csv");
  ASSERT_TRUE(read.ok()) << read.error();
  // Must hold before rows[0] and rows[1] are indexed below.
  ASSERT_EQ(read.value().rows.size(), 2u);
  EXPECT_EQ(read.value().rows[0].number, 1u);
  EXPECT_EQ(read.value().rows[0].line, 3u);
  EXPECT_EQ(read.value().rows[1].number, 2u);
  EXPECT_EQ(read.value().rows[1].line, 5u);
  EXPECT_EQ(read.value().rows[1].value(read.value().columns, "title"), "c");
  // A column name that the header lacks yields empty text, the same as an empty field, so a caller
  // can't tell the two apart by the value.
  EXPECT_EQ(read.value().rows[1].value(read.value().columns, "none"), "");
}

}  // namespace
}  // namespace gr::app
