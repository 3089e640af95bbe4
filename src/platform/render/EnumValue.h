#pragma once
// Enum fields reach components as ints (scene data, graphs): setters pass them through here to
// refuse values outside the enum with a message that lists what is allowed.
#include <string>
#include <string_view>

#include "platform/engine/Value.h"

namespace gr {

template <class E>
E checked_enum(E value, int count, std::string_view allowed) {
  const int i = static_cast<int>(value);
  if (i < 0 || i >= count)
    throw ValueError("expected " + std::string(allowed) + ", got " + std::to_string(i));
  return value;
}

}  // namespace gr
