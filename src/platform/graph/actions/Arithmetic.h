#pragma once
// The operations of IntOperation and FloatOperation, by the names scene data gives them.
#include <optional>
#include <string>
#include <string_view>

namespace gr {

enum class Arithmetic { Add, Subtract, Multiply, Divide, Remainder, Min, Max };

std::optional<Arithmetic> parse_arithmetic(std::string_view name);
// "add, subtract, multiply, divide, remainder, min, max" for messages.
std::string_view arithmetic_names();
// A refusal naming the operation given, or empty when the name is known.
std::string check_arithmetic(std::string_view name);

}  // namespace gr
