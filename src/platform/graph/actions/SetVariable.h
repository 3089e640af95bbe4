#pragma once
// Standard action: sets a variable of any kind to a constant or to another variable's value
// (a copy), then finishes.
//
//   variable  variant, output: the graph or board variable to set (required)
//   value     variant: a constant (read as the variable's kind) or a variable of a copyable kind
//
// The scene loader refuses a value that the variable's kind cannot hold. A write that fails at
// run time (an asset that is not a texture, say) is logged and the action finishes anyway.
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class SetVariable : public Action {
 public:
  VariantParam variable;
  VariantParam value;

  void reset() override;
  void on_enter() override;
  std::string check() const override;
  ConstantKind constant_kind(std::string_view param, std::size_t index) const override;
};

}  // namespace gr
