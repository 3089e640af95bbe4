/*
 * Turns values into text and fills format strings with it. format_value scans the format once and
 * passes each placeholder's precision to the inner value_text, which picks the text by kind and
 * leaves floats to number_text. Bad formats and kinds without text throw ValueError, which the
 * callers must catch.
 */
#include "platform/graph/actions/TextFormat.h"

#include <charconv>
#include <cmath>

namespace gr {
namespace {

// Marks a plain "{}"; real precisions run from 0 to 9, so -1 cannot clash with one.
constexpr int kNoPrecision = -1;

std::string number_text(float v, int precision) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
  // Large enough for the longest fixed form: a sign, 39 digits, the point and 9 decimals make 50
  // characters.
  char buffer[64];
  const auto result = precision == kNoPrecision
                          ? std::to_chars(buffer, buffer + sizeof buffer, v)
                          : std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, precision);
  std::string out(buffer, result.ptr);
  // Drops the sign only when no other digit than 0 follows: -0.001 with two digits gives "-0.00"
  // and becomes "0.00", while "-0.50" stays.
  if (out.size() > 1 && out.front() == '-' && out.find_first_not_of("-0.") == std::string::npos)
    out.erase(0, 1);  // "-0.00" reads as a mistake on a label
  return out;
}

std::string value_text(const Value& v, int precision) {
  switch (v.kind()) {
    case ValueKind::String:
      if (precision != kNoPrecision) throw ValueError("a precision needs a number, got the string \"" + v.as_string() + "\"");
      return v.as_string();
    case ValueKind::Bool:
      if (precision != kNoPrecision) throw ValueError("a precision needs a number, got a bool");
      return v.as_bool() ? "true" : "false";
    case ValueKind::Int:
      // Without a precision the int never passes through a float, so large values keep all their
      // digits.
      if (precision == kNoPrecision) return std::to_string(v.as_int());
      return number_text(static_cast<float>(v.as_int()), precision);
    case ValueKind::Float: return number_text(v.as_float(), precision);
    default: throw ValueError("a " + std::string(kind_name(v.kind())) + " has no text");
  }
}

}  // namespace

std::string value_text(const Value& v) { return value_text(v, kNoPrecision); }

// For 0.5, "{{{:.2}}}" gives "{0.50}": the first two braces write one, the third opens the
// placeholder that ends at the next '}', and the last two write the closing brace.
std::string format_value(const std::string& format, const Value& v) {
  std::string out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c == '}') {
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out += '}';
        ++i;
        continue;
      }
      throw ValueError("the format \"" + format + "\" has a '}' at " + std::to_string(i) + " that closes nothing (write \"}}\" for a brace)");
    }
    if (c != '{') {
      out += c;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      ++i;
      continue;
    }
    const std::size_t close = format.find('}', i);
    if (close == std::string::npos)
      throw ValueError("the format \"" + format + "\" has a '{' at " + std::to_string(i) + " that is never closed (write \"{{\" for a brace)");
    const std::string placeholder = format.substr(i + 1, close - i - 1);
    int precision = kNoPrecision;
    if (!placeholder.empty()) {
      // Exactly three characters are accepted: ":.2" gives 2, while ":.12" and ":2" are refused.
      if (placeholder.size() != 3 || placeholder[0] != ':' || placeholder[1] != '.' || placeholder[2] < '0' || placeholder[2] > '9')
        throw ValueError("the format \"" + format + "\" has the placeholder {" + placeholder + "}: write {} or {:.N} with N from 0 to 9");
      precision = placeholder[2] - '0';
    }
    out += value_text(v, precision);
    // The loop's own step then moves past the closing brace.
    i = close;
  }
  return out;
}

}  // namespace gr
