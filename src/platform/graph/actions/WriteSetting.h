#pragma once
// Standard action: writes a stored setting (the engine's key-value store, kept across runs; each
// change reaches the file at once), then finishes.
//
//   key    string (not empty)
//   value  variant: an int, float or string (stored as that kind) or a bool (stored as the int
//          1 or 0, as the "permission" setting is)
//
// A value of another kind, and a store that cannot be written, are errors in the log. The loader
// refuses an empty constant key and a constant or variable of another kind.
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class WriteSetting : public Action {
 public:
  StringParam key;
  VariantParam value;

  void reset() override;
  void on_enter() override;
  std::string check() const override;
};

}  // namespace gr
