/*
 * Turns the text of a rows file into a BatchRows table, column names plus rows whose values line
 * up with them by index. The text is cleared of its byte-order mark and checked as UTF-8 as a
 * whole, then goes either through csv_records and parse_csv or through parse_json_lines, picked by
 * its first character that is not blank. The first fault found ends the parse with an Error, so a
 * caller gets a complete table or none. CSV takes its columns from the first record, while JSON
 * lines gather them from every row.
 */
#include "app/BatchRows.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/engine/InputFile.h"
#include "platform/engine/JsonNesting.h"

namespace gr::app {
namespace {

using json = nlohmann::ordered_json;  // keys in the order written

// A row of JSON lines is one object of plain values: anything nested deeper is refused before it
// is parsed.
constexpr int kMaxJsonNesting = 2;

std::string at_line(const std::string& name, std::size_t line) { return name + ": line " + std::to_string(line) + ": "; }

// The length of the valid UTF-8 sequence at text[i], 0 when there is none.
std::size_t utf8_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  if (c < 0x80) return 1;
  std::size_t n = 0;
  std::uint32_t code = 0;
  if ((c & 0xE0) == 0xC0) n = 2, code = c & 0x1F;
  else if ((c & 0xF0) == 0xE0) n = 3, code = c & 0x0F;
  else if ((c & 0xF8) == 0xF0) n = 4, code = c & 0x07;
  else return 0;
  // Checked before the loop reads ahead, so a sequence cut off at the end of the text is refused
  // and not read past it.
  if (i + n > text.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(i + k) & 0x3F);
  }
  // Indexed by sequence length, the least code that needs that many bytes. It refuses overlong
  // forms: C0 AF decodes to 0x2F, below the 0x80 that two bytes start from. Surrogates and codes
  // above 0x10FFFF are refused in the same test.
  static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < smallest[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

// The line of the first byte that is not UTF-8, 0 when all is.
std::size_t first_bad_utf8_line(std::string_view text) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = utf8_length(text, i);
    if (n == 0) return line;
    if (text[i] == '\n') ++line;
    i += n;
  }
  return 0;
}

std::string trimmed(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

struct CsvRecord {
  std::size_t line = 0;
  std::vector<std::string> fields;
  bool empty_line = false;  // nothing at all between two line ends
};

// The length of the line end at text[i]: CRLF (RFC 4180), LF, or a lone CR (as older spreadsheets
// save); 0 when there is none.
std::size_t line_end_at(std::string_view text, std::size_t i) {
  if (i >= text.size()) return 0;
  if (text[i] == '\n') return 1;
  if (text[i] != '\r') return 0;
  return i + 1 < text.size() && text[i + 1] == '\n' ? 2 : 1;
}

// RFC 4180 records, each with the line it starts on.
Result<std::vector<CsvRecord>> csv_records(std::string_view text, const std::string& name) {
  std::vector<CsvRecord> records;
  std::size_t line = 1;
  std::size_t i = 0;
  while (i < text.size()) {
    CsvRecord record;
    record.line = line;
    std::size_t record_start = i;
    for (;;) {  // one field
      std::string field;
      if (i < text.size() && text[i] == '"') {
        // Kept because line moves on with each break inside the quotes, and the error must point
        // to where the field opened.
        const std::size_t opened_on = line;
        ++i;
        for (;;) {
          if (i >= text.size())
            return Error{at_line(name, opened_on) + "the quoted field that starts here has no closing quote"};
          if (text[i] == '"') {
            // A doubled quote stands for one and the field goes on, so "a""b" gives a"b; a single
            // quote closes it.
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field += '"';
              i += 2;
              continue;
            }
            ++i;
            break;
          }
          if (line_end_at(text, i) == 1) ++line;  // a CRLF counts once, at its LF
          field += text[i++];
        }
        if (i < text.size() && text[i] != ',' && line_end_at(text, i) == 0)
          return Error{at_line(name, line) + "text after the closing quote of a field (a quote inside a quoted field is written \"\")"};
      } else {
        while (i < text.size() && text[i] != ',' && line_end_at(text, i) == 0) {
          if (text[i] == '"')
            return Error{at_line(name, line) +
                         "a quote inside a field that does not start with one (quote the whole field and write the quote as \"\")"};
          field += text[i++];
        }
      }
      record.fields.push_back(std::move(field));
      if (i < text.size() && text[i] == ',') {
        // The comma promises another field even at the end of the line, so 'a,' yields two fields,
        // the second empty.
        ++i;
        continue;
      }
      break;
    }
    // Compared by position and not by content: a line holding just "" has moved i and stays a
    // record with one empty field.
    record.empty_line = i == record_start;
    // Here i is at a line end or at the end of the text, since a comma went round the field loop
    // again; the outer loop therefore always advances or stops.
    if (const std::size_t end = line_end_at(text, i)) {
      i += end;
      ++line;
    }
    records.push_back(std::move(record));
  }
  return records;
}

Result<BatchRows> parse_csv(std::string_view text, const std::string& name) {
  Result<std::vector<CsvRecord>> parsed = csv_records(text, name);
  if (!parsed) return parsed.take_error();
  std::vector<CsvRecord> records = std::move(parsed).value();
  // Dropped before the header is taken, so empty lines may precede it and do not count in row
  // numbers. A line of spaces is a record with one field and stays.
  std::erase_if(records, [](const CsvRecord& r) { return r.empty_line; });
  if (records.empty()) return Error{name + ": no header: the first line names the columns (the template's slots, and name, template, font, color, format)"};
  BatchRows out;
  for (const std::string& field : records.front().fields) {
    std::string column = trimmed(field);
    if (column.empty())
      return Error{at_line(name, records.front().line) + "column " + std::to_string(out.columns.size() + 1) + " of the header has no name"};
    if (std::find(out.columns.begin(), out.columns.end(), column) != out.columns.end())
      return Error{at_line(name, records.front().line) + "the header names the column '" + column + "' twice"};
    out.columns.push_back(std::move(column));
  }
  for (std::size_t r = 1; r < records.size(); ++r) {
    CsvRecord& record = records[r];
    if (record.fields.size() != out.columns.size())
      return Error{at_line(name, record.line) + "row " + std::to_string(r) + " has " + std::to_string(record.fields.size()) +
                   (record.fields.size() == 1 ? " field" : " fields") + ", but the header names " +
                   std::to_string(out.columns.size()) + (out.columns.size() == 1 ? " column" : " columns")};
    out.rows.push_back(BatchRow{r, record.line, std::move(record.fields)});
  }
  return out;
}

// Reads in two passes: the first checks every line and collects key and value pairs along with the
// columns, the second lays each row out over the full column list. For {"a":1} and {"b":2} the
// columns are a and b, and the rows hold "1", "" and "", "2".
Result<BatchRows> parse_json_lines(std::string_view text, const std::string& name) {
  BatchRows out;
  std::vector<std::vector<std::pair<std::string, std::string>>> objects;
  std::vector<std::size_t> lines;
  std::size_t line = 0;
  for (std::size_t start = 0; start < text.size();) {
    ++line;
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view content = text.substr(start, end - start);
    start = end + 1;
    if (content.find_first_not_of(" \t\r") == std::string_view::npos) continue;
    const std::string row = "row " + std::to_string(objects.size() + 1);
    if (json_nesting_depth(content, kMaxJsonNesting) > 1)
      return Error{at_line(name, line) + row + " holds a list or an object inside its object; give each column text"};
    // The false turns exceptions off, so bad JSON comes back as a discarded value and becomes an
    // Error with its line.
    const json object = json::parse(content.begin(), content.end(), nullptr, false);
    if (object.is_discarded() || !object.is_object())
      return Error{at_line(name, line) + row + " is no JSON object (one object a line, such as {\"title\": \"Hello\"})"};
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto& [key, value] : object.items()) {
      std::string text_value;
      if (value.is_string()) text_value = value.get<std::string>();
      else if (value.is_number()) text_value = value.dump();
      else if (!value.is_null())
        return Error{at_line(name, line) + row + ": \"" + key + "\" is " + (value.is_boolean() ? "true or false" : "a list or an object") +
                     "; give text"};
      if (std::find(out.columns.begin(), out.columns.end(), key) == out.columns.end()) out.columns.push_back(key);
      values.emplace_back(key, std::move(text_value));
    }
    objects.push_back(std::move(values));
    lines.push_back(line);
  }
  if (objects.empty()) return Error{name + ": no rows (one JSON object a line)"};
  for (std::size_t r = 0; r < objects.size(); ++r) {
    BatchRow row{r + 1, lines[r], std::vector<std::string>(out.columns.size())};
    for (auto& [key, value] : objects[r]) {
      // The first pass put each key into the columns, so the search cannot miss and the index
      // needs no check.
      const auto at = std::find(out.columns.begin(), out.columns.end(), key) - out.columns.begin();
      row.values[static_cast<std::size_t>(at)] = std::move(value);
    }
    out.rows.push_back(std::move(row));
  }
  return out;
}

}  // namespace

// Finds the column's index by name, so columns must be the list this row was parsed with. The
// reference points into the row, or to a shared empty string when there is no such value; it must
// not outlive the row.
const std::string& BatchRow::value(const std::vector<std::string>& columns, std::string_view column) const {
  static const std::string none;
  const auto at = std::find(columns.begin(), columns.end(), column);
  if (at == columns.end()) return none;
  const auto index = static_cast<std::size_t>(at - columns.begin());
  return index < values.size() ? values[index] : none;
}

Result<BatchRows> parse_batch_rows(std::string_view text, const std::string& name) {
  // Comes first, as the mark would otherwise be the first character that is not blank and send
  // JSON lines to the CSV parser.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (const std::size_t bad = first_bad_utf8_line(text))
    return Error{at_line(name, bad) + "the text is not UTF-8 (save the file as UTF-8)"};
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos)
    return Error{name + ": the file is empty: give a header naming the columns and a row a line (or one JSON object a line)"};
  if (text[first] == '{') return parse_json_lines(text, name);
  Result<BatchRows> rows = parse_csv(text, name);
  // parse_json_lines refuses an empty list itself, while parse_csv accepts a lone header, so that
  // is caught here.
  if (rows && rows.value().rows.empty()) return Error{name + ": a header but no rows"};
  return rows;
}

Result<BatchRows> read_batch_rows(const std::filesystem::path& file) {
  Result<std::string> text = read_input_file(file, "rows file", kMaxBatchRowsBytes);
  if (!text) return text.take_error();
  return parse_batch_rows(text.value(), file.string());
}

}  // namespace gr::app
