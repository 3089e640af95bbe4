/*
 * Finds the table of a component's exact type for the by-name get, set and call, and words the
 * ValueErrors that ClassInfo later prefixes with the class and member.
 */
#include "platform/engine/Reflection.h"

#include <sstream>

#include "platform/engine/Engine.h"

namespace gr {

// The answer depends on when it is asked: a type that is not registered yet gives its demangled
// C++ name.
std::string component_label(const std::type_info& type) {
  if (auto* c = ComponentRegistry::instance().find(type)) return c->name;
  return detail::demangle(type);
}

void check_component_target(ComponentId id, bool matches, const std::string& wanted) {
  if (matches) return;
  Component* c = detail::resolve_component(id);
  if (!c) throw ValueError("expected a " + wanted + ", but the referenced component does not exist");
  throw ValueError("expected a " + wanted + ", got " + c->describe());
}

namespace detail {
// With a minimum of 1, a value of 0 gives "value 0 is below the minimum 1"; ClassInfo::set puts
// the class and field in front.
void check_range(const std::string& cls, const std::string& field, const FieldOptions& o, float v) {
  std::ostringstream msg;
  if (o.min && v < *o.min) {
    msg << "value " << v << " is below the minimum " << *o.min;
  } else if (o.max && v > *o.max) {
    msg << "value " << v << " is above the maximum " << *o.max;
  } else {
    return;
  }
  (void)cls;
  (void)field;
  throw ValueError(msg.str());
}
}  // namespace detail

ComponentRegistry& ComponentRegistry::instance() {
  // Built on the first call, so code that registers during static initialisation finds it ready.
  static ComponentRegistry registry;
  return registry;
}

static const ComponentClass& class_for(const Component& c) {
  return ComponentRegistry::instance().require_of(c);
}

Value get_field(const Component& c, std::string_view field) { return class_for(c).get(c, field); }
void set_field(Component& c, std::string_view field, const Value& value) { class_for(c).set(c, field, value); }
Value call_operation(Component& c, std::string_view operation, std::span<const Value> args) {
  return class_for(c).call(c, operation, args);
}

}  // namespace gr
