/*
 * Turns the operation names of scene data into Arithmetic values by scanning one table, and words
 * the refusal for an unknown name. IntOperation and FloatOperation use it twice: check() refuses
 * bad names, and on_enter() parses the name again to pick the calculation.
 */
#include "platform/graph/actions/Arithmetic.h"

#include <array>
#include <utility>

namespace gr {
namespace {

constexpr std::array<std::pair<std::string_view, Arithmetic>, 7> kOperations = {{
    {"add", Arithmetic::Add},
    {"subtract", Arithmetic::Subtract},
    {"multiply", Arithmetic::Multiply},
    {"divide", Arithmetic::Divide},
    {"remainder", Arithmetic::Remainder},
    {"min", Arithmetic::Min},
    {"max", Arithmetic::Max},
}};

}  // namespace

std::optional<Arithmetic> parse_arithmetic(std::string_view name) {
  for (const auto& [n, op] : kOperations)
    if (n == name) return op;
  return std::nullopt;
}

// A hand-written copy of the names in kOperations; a new operation needs an entry in both.
std::string_view arithmetic_names() { return "add, subtract, multiply, divide, remainder, min, max"; }

std::string check_arithmetic(std::string_view name) {
  if (parse_arithmetic(name)) return {};
  return "unknown operation \"" + std::string(name) + "\" (known: " + std::string(arithmetic_names()) + ")";
}

}  // namespace gr
