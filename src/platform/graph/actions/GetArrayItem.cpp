/*
 * Reads one array element by index on entry and writes it to the bound variable. Both ends must be
 * bound, which check() tests and on_enter() relies on, down to its error text.
 */
#include "platform/graph/actions/GetArrayItem.h"

#include "platform/engine/Log.h"

namespace gr {

void GetArrayItem::reset() {
  array = Value::Array();
  index = 0;
  store = Value();
}

std::string GetArrayItem::check() const {
  if (!array.is_bound()) return "bind \"array\" to the array variable to read ({\"var\": \"name\"})";
  if (!store.is_bound()) return "bind \"store\" to the variable to write ({\"var\": \"name\"})";
  return {};
}

void GetArrayItem::on_enter() {
  const Value::Array items = array.get();
  const int i = index.get();
  // With 3 elements, 0 to 2 are accepted, while -1 and 3 are logged and nothing is written.
  if (i < 0 || static_cast<std::size_t>(i) >= items.size()) {
    Log::error(describe() + ": index " + std::to_string(i) + " is outside the " + array.variable()->describe() +
               " (" + std::to_string(items.size()) + " element(s))");
  } else {
    try {
      store.set_value(items[static_cast<std::size_t>(i)]);
    } catch (const std::exception& e) {
      Log::error(describe() + ": " + e.what());
    }
  }
  finish();
}

}  // namespace gr
