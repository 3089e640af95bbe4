#pragma once
// Standard action: reads a registered field of a component into a variable (`linkEmbed` of an
// upload, the value of a `Slider`...), then finishes.
//
//   target       owner-or-object: the object with the component
//   component    plain string: the component's registered type
//   field        plain string: the field's registered name
//   storeResult  variant, output: receives the field's value
//
// The loader refuses an unknown type or field. A target without the component is a warning; a
// value the variable cannot hold is an error in the log. Either way nothing is stored.
#include <string>

#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class GetField : public Action {
 public:
  OwnerOrObject target;
  std::string component;
  std::string field;
  VariantParam store_result;

  void reset() override;
  void on_enter() override;
  std::string check() const override;
};

}  // namespace gr
