/*
 * Calls a component's operation by name and stores what it returns. At load time,
 * known_operation() looks for a single signature to go by; constant_kind() takes the kinds of
 * constants from it and check() compares the arguments with it. on_enter() works from the live
 * object instead: it resolves the target, picks the component, makes the call and stores the
 * result. Its failures go through fail() and return before finish() is reached.
 */
#include "platform/graph/actions/CallOperation.h"

#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Reflection.h"

namespace gr {
void CallOperation::reset() {
  target.use_owner();
  component.clear();
  operation.clear();
  arguments.clear();
  store_result = Value();
  failed = EventParam();
}

// With a component type given, only that type is asked. Without one, all registered types are
// scanned and the operation is returned only if exactly one type has it: one match gives that
// match, two give nullptr, just as none does.
const OperationInfo<Component>* CallOperation::known_operation() const {
  auto& registry = ComponentRegistry::instance();
  if (!component.empty()) {
    const ComponentClass* cls = registry.find(component);
    return cls ? cls->find_operation(operation) : nullptr;
  }
  const OperationInfo<Component>* found = nullptr;
  for (const auto& name : registry.names())
    if (const auto* op = registry.find(name)->find_operation(operation)) {
      if (found) return nullptr;  // several types have one: only the call can tell
      found = op;
    }
  return found;
}

// Gives a constant in "arguments" the kind of the parameter at the same position: for an operation
// taking a string and an int, index 1 yields Int. Other parameters, surplus arguments and
// operations without a single known signature get the default.
ConstantKind CallOperation::constant_kind(std::string_view param, std::size_t index) const {
  if (param != "arguments") return {};
  const auto* op = known_operation();
  if (!op || index >= op->parameter_kinds.size()) return {};
  return {variable_kind_of(op->parameter_kinds[index]), VariableKind::Variant};
}

std::string CallOperation::check() const {
  if (operation.empty()) return "name the operation to call in \"operation\"";
  auto& registry = ComponentRegistry::instance();
  std::string owner = component;
  if (component.empty()) {
    bool any = false;
    for (const auto& name : registry.names())
      if (registry.find(name)->find_operation(operation)) {
        any = true;
        // Used only in the argument count message. With several matches this ends up as the last
        // one, but then known_operation() returns nullptr and the message is never built.
        owner = name;
      }
    if (!any) return "no registered component type has an operation '" + operation + "'";
  } else {
    const ComponentClass* cls = registry.find(component);
    if (!cls) return "unknown component type '" + component + "'";
    if (!cls->find_operation(operation)) {
      // find_operation has already come back empty; require_operation is called for the text of
      // the exception it throws.
      try {
        cls->require_operation(operation);
      } catch (const std::exception& e) {
        return e.what();
      }
    }
  }
  const auto* op = known_operation();
  if (!op) return {};  // several types have it: checked when called
  if (arguments.size() != op->parameter_kinds.size())
    return owner + "." + operation + " takes " + std::to_string(op->parameter_kinds.size()) +
           " argument(s), \"arguments\" has " + std::to_string(arguments.size());
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    // A parameter whose Value kind is None or Component maps to Variant here, so its argument is
    // not checked before the call.
    const VariableKind wanted = variable_kind_of(op->parameter_kinds[i]);
    if (wanted == VariableKind::Variant || !arguments[i].is_bound()) continue;  // constants were read as `wanted`
    const Variable& v = *arguments[i].variable();
    if (!Variable::copyable(v.kind(), v.element_kind(), wanted, VariableKind::Variant))
      return "argument " + std::to_string(i + 1) + ": the " + v.describe() + " cannot be passed as " +
             op->parameter_labels[i];
  }
  return {};
}

// Does not call finish(), so a caller has to return straight after it, as on_enter() does with
// "return fail(...)".
void CallOperation::fail(const std::string& message) {
  Log::error(describe() + ": " + message);
  fire(failed);
}

void CallOperation::on_enter() {
  GameObject* object = resolve(target);
  if (!object) return fail("the target object is not set or is gone");
  Component* c = nullptr;
  if (component.empty()) {
    for (const auto& owned : object->components()) {
      // The assignment inside the condition is intended: when get_component returns nullptr, the
      // loop moves on to the next component, and c stays null if none qualifies.
      const ComponentClass* cls = ComponentRegistry::instance().class_of(*owned);
      // get_component by name skips components that are being destroyed.
      if (cls && cls->find_operation(operation) && (c = object->get_component(cls->name))) break;
    }
    if (!c) return fail("'" + object->path() + "' has no component with an operation '" + operation + "'");
  } else {
    c = object->get_component(component);
    if (!c) return fail("'" + object->path() + "' has no " + component + " component");
  }
  Value result;
  // Reading the argument values happens inside the try too, so an exception from that fails the
  // action in the same way as one from the operation.
  try {
    result = call_operation(*c, operation, arguments.values());
  } catch (const std::exception& e) {
    return fail(e.what());
  }
  // An operation that returns nothing leaves the result variable with its earlier value.
  if (!result.is_none()) {
    try {
      store_result.set_value(result);
    } catch (const std::exception& e) {
      // The operation has already run by now, so `failed` can fire even though the call took
      // effect.
      return fail("cannot store the result: " + std::string(e.what()));
    }
  }
  finish();
}

}  // namespace gr
