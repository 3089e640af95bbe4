#pragma once
// The text of a value, as the text actions write it (SetText, JoinStrings): a string as it is, an
// int in decimal, a float in the shortest form that reads back the same (0.5, 12, 1e+20), a bool
// as "true" or "false". Other kinds (objects, arrays...) have no text: ValueError.
//
// format_value fills a format: "{}" stands for the value, "{:.N}" for a number with N digits
// after the point (0 to 9), "{{" and "}}" for braces; any other brace is a ValueError naming the
// format.
#include <string>

#include "platform/engine/Value.h"

namespace gr {

std::string value_text(const Value& v);
std::string format_value(const std::string& format, const Value& v);

}  // namespace gr
