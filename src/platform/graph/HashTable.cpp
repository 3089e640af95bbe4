/*
 * Keeps a string-keyed table as two parallel vectors searched from the front, so keys stay in
 * insertion order and a lookup slows down as the table grows.
 */
#include "platform/graph/HashTable.h"

#include <algorithm>

namespace gr {

void HashTable::set(const std::string& key, Value value) {
  values.resize(keys.size());  // scene data may have given fewer values than keys
  const auto it = std::find(keys.begin(), keys.end(), key);
  if (it != keys.end()) {
    values[static_cast<std::size_t>(it - keys.begin())] = std::move(value);
    return;
  }
  keys.push_back(key);
  values.push_back(std::move(value));
}

std::optional<Value> HashTable::get(const std::string& key) const {
  const auto it = std::find(keys.begin(), keys.end(), key);
  const auto index = static_cast<std::size_t>(it - keys.begin());
  // With keys a and b but one value, b counts as absent until a set() pads the values.
  if (it == keys.end() || index >= values.size()) return std::nullopt;
  return values[index];
}

void HashTable::clear() {
  keys.clear();
  values.clear();
}

}  // namespace gr
