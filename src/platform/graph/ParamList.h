#pragma once
// A list of variant parameters, each bound to a variable or holding a constant: the arguments of
// an operation called by name (CallOperation).
#include <memory>
#include <vector>

#include "platform/graph/Param.h"

namespace gr {

class ParamList {
 public:
  std::size_t size() const { return items_.size(); }
  VariantParam& add() { return *items_.emplace_back(std::make_unique<VariantParam>()); }
  VariantParam& operator[](std::size_t i) { return *items_[i]; }
  const VariantParam& operator[](std::size_t i) const { return *items_[i]; }
  void clear() { items_.clear(); }

  // The current values, read at the moment of the call.
  std::vector<Value> values() const {
    std::vector<Value> out;
    out.reserve(items_.size());
    for (const auto& p : items_) out.push_back(p->value());
    return out;
  }

 private:
  std::vector<std::unique_ptr<VariantParam>> items_;  // params are not movable: keep them boxed
};

}  // namespace gr
