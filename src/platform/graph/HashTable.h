#pragma once
// A table of named values kept on a scene object, for graphs that collect things by key (the
// state-graph runtime's hash table). Scene data may fill it (`keys` and `values`, same index);
// actions read, write and empty it.
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Value.h"

namespace gr {

class HashTable : public Component {
 public:
  std::vector<std::string> keys;
  Value::Array values;

  // Sets `key` (added last when new).
  void set(const std::string& key, Value value);
  std::optional<Value> get(const std::string& key) const;
  void clear();
  std::size_t size() const { return keys.size(); }
};

}  // namespace gr
