#pragma once
// Standard action: reads a stored setting (the engine's key-value store, kept across runs) into
// a variable, fires `found` or `notFound`, then finishes.
//
//   key          string
//   storeResult  variant, output (required): an int, float, string or bool variable; its kind
//                says how the setting is read (a bool is true for a non-zero int)
//   found        event: the setting exists (the value is stored first)
//   notFound     event: there is no such setting; the variable keeps its value
//
// A setting stored as another kind (a string read into an int) is read as the kind's default,
// with a warning in the log. The loader refuses a variable of another kind.
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class ReadSetting : public Action {
 public:
  StringParam key;
  VariantParam store_result;
  EventParam found;
  EventParam not_found;

  void reset() override;
  void on_enter() override;
  std::string check() const override;
};

}  // namespace gr
