#pragma once
// Standard action: copies one variable into another (of the same kind, int into float, a texture
// into an engine object, anything into a variant), then finishes.
//
//   from  variant: the variable to read (required)
//   to    variant, output: the variable to write (required)
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class CopyVariable : public Action {
 public:
  VariantParam from;
  VariantParam to;

  void reset() override;
  void on_enter() override;
  std::string check() const override;
};

}  // namespace gr
