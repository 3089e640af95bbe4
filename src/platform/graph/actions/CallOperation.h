#pragma once
// Standard action: calls a public operation of a component by name, with arguments taken from
// variables or constants at the moment of the call, and stores the result in a variable.
//
//   target       owner-or-object: the object whose component is called (default: the graph's)
//   component    plain string: the component's registered type; empty: the first component of
//                the object whose type has the operation (when only one registered type has an
//                operation of that name, its parameters are checked at load time too)
//   operation    plain string: the operation's registered name
//   arguments    list: one value or variable per operation parameter, in order
//   storeResult  variant, output: receives the returned value (nothing for operations without one)
//   failed       event: fired when the call cannot be made or throws
//
// Finishes after a successful call. A failure is logged, fires `failed` and leaves the action
// unfinished, so the state does not go on as if the call had worked. An operation that returns a
// routine starts it on the component, which owns it; the action does not wait for it.
// The scene loader checks the type, the operation, the argument count and each argument's kind.
#include <string>

#include "platform/engine/Reflection.h"
#include "platform/graph/Action.h"
#include "platform/graph/ParamList.h"

namespace gr {

class CallOperation : public Action {
 public:
  OwnerOrObject target;
  std::string component;
  std::string operation;
  ParamList arguments;
  VariantParam store_result;
  EventParam failed;

  void reset() override;
  void on_enter() override;
  std::string check() const override;
  ConstantKind constant_kind(std::string_view param, std::size_t index) const override;

 private:
  void fail(const std::string& message);
  // The operation the scene can check against: of `component`, or of the only registered type
  // with an operation of that name; nullptr otherwise.
  const OperationInfo<Component>* known_operation() const;
};

}  // namespace gr
