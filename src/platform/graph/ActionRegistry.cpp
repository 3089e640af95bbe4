/*
 * Finds action types by name or from an object, and makes new actions from them. Two tables work
 * together: the class registry recognises an object's C++ type, and the name it gives leads to the
 * entry with the parameters.
 */
#include "platform/graph/ActionRegistry.h"

#include <algorithm>

namespace gr {

std::string ParamInfo::label() const {
  switch (shape) {
    case ParamShape::Event: return "event";
    case ParamShape::OwnerOrObject: return "owner-or-object";
    case ParamShape::List: return "list of variants";
    case ParamShape::Value: break;
  }
  // Only the Value shape gets here; its label depends on the variable kind and, for arrays, the
  // element kind.
  return variable_kind_label(kind, element_kind);
}

std::string ActionClass::member_names() const {
  std::string out;
  // The separator is empty while `out` is, so two names give "yes, no" with no leading comma.
  for (const auto& p : params) out += (out.empty() ? "" : ", ") + p.name;
  for (const auto& f : info->fields) out += (out.empty() ? "" : ", ") + f.name;
  return out.empty() ? std::string("none") : out;
}

ActionRegistry& ActionRegistry::instance() {
  static ActionRegistry registry;
  return registry;
}

const ActionClass* ActionRegistry::find(std::string_view name) const {
  auto it = actions_.find(name);
  return it == actions_.end() ? nullptr : &it->second;
}

const ActionClass* ActionRegistry::class_of(const Action& action) const {
  const ClassInfo<Action>* info = classes_.class_of(action);
  return info ? find(info->name) : nullptr;
}

std::vector<std::string> ActionRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [n, c] : actions_) out.push_back(n);
  return out;  // std::map: already sorted
}

std::unique_ptr<Action> ActionRegistry::create(std::string_view name) const {
  const ActionClass* cls = find(name);
  if (!cls) {
    std::string known;
    for (const auto& n : names()) known += (known.empty() ? "" : ", ") + n;
    throw ReflectionError("unknown action '" + std::string(name) + "' (registered: " +
                          (known.empty() ? std::string("none") : known) + ")");
  }
  if (!cls->info->create) throw ReflectionError("action '" + std::string(name) + "' cannot be created");
  std::unique_ptr<Action> a = cls->info->create();
  // Defaults go in before the caller sees the action, so whatever it sets afterwards overrides
  // them.
  a->reset();
  return a;
}

}  // namespace gr
