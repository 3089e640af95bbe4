#pragma once
// Standard action: copies one element of an array variable into another variable, then finishes.
//
//   array  array of variants: the array to read (required)
//   index  int: the element, from 0
//   store  variant, output: where the element goes (required)
//
// An index outside the array logs an error naming the array, the index and its size, and leaves
// `store` as it was; the action finishes either way. This is how a graph picks one font of the
// catalogue ("fontList") for a label.
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class GetArrayItem : public Action {
 public:
  VariantArrayParam array;
  IntParam index;
  VariantParam store;

  void reset() override;
  std::string check() const override;
  void on_enter() override;
};

}  // namespace gr
