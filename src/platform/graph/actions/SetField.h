#pragma once
// Standard action: writes a registered field of a component from a constant or a variable (the
// text of a `Text`, the `value` of a `Slider`...), then finishes.
//
//   target     owner-or-object: the object with the component
//   component  plain string: the component's registered type
//   field      plain string: the field's registered name
//   value      variant: a constant (read as the field's kind) or a variable
//
// The loader refuses an unknown type or field. A target without the component is a warning; a
// value the field refuses (wrong kind, out of range) is an error in the log.
#include <string>

#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class SetField : public Action {
 public:
  OwnerOrObject target;
  std::string component;
  std::string field;
  VariantParam value;

  void reset() override;
  void on_enter() override;
  std::string check() const override;
  ConstantKind constant_kind(std::string_view param, std::size_t index) const override;
};

}  // namespace gr
