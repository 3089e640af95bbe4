#pragma once
// The list a batch makes its clips from (`glyphreel make --batch ROWS`): one clip a row, each row
// a set of named values (slots of a template, and name, template, font, color, format).
//
// Two forms, told apart by the first character that is not blank (a "{" means JSON lines):
//   CSV (RFC 4180): a header line naming the columns, then one record a row; a field may be quoted
//     ("..."), a quoted field may hold commas, line breaks and doubled quotes (""); lines end in
//     LF or CRLF. Header names lose the blanks around them; values keep theirs.
//   JSON lines: one object a line, its keys the columns; a value is text, a number (written as
//     text) or null (no value); the columns are the keys in the order they first appear.
// Empty lines are skipped. Text is UTF-8 (a byte-order mark at the start is dropped).
//
// What is refused, naming the file and the line: a file that cannot be read or is no regular
// file; a file over kMaxBatchRowsBytes; no header (CSV) or no row at all; a header name that is
// empty or given twice; a record with more or fewer fields than the header; a quote inside an
// unquoted field, text after a closing quote, a quoted field that never closes; a line that is no
// JSON object, or whose value is a list, an object or true/false; text that is not UTF-8.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Result.h"

namespace gr::app {

// The largest rows file read (about a million short rows).
inline constexpr std::uint64_t kMaxBatchRowsBytes = std::uint64_t{256} << 20;

struct BatchRow {
  std::size_t number = 0;  // the row's place in the list, from 1 (the CSV header is no row)
  std::size_t line = 0;    // the file's line on which the row starts, from 1
  std::vector<std::string> values;  // one a column (BatchRows::columns); "" where none was given

  // The value of `column`, "" when the list has no such column.
  const std::string& value(const std::vector<std::string>& columns, std::string_view column) const;
};

struct BatchRows {
  std::vector<std::string> columns;
  std::vector<BatchRow> rows;
};

// The rows of `text`; `name` (the file's) begins each message.
Result<BatchRows> parse_batch_rows(std::string_view text, const std::string& name);
Result<BatchRows> read_batch_rows(const std::filesystem::path& file);

}  // namespace gr::app
