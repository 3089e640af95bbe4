#pragma once
// The table of graph action types by name, with their parameters (bindable to variables), their
// plain fields (constants only, e.g. an enumeration) and their operations.
//
//   ActionRegistry::instance().add<checkfolder>("checkfolder")
//       .param("inputFolder", &checkfolder::inputFolder, {.output = true})
//       .param("yes", &checkfolder::yes)
//       .param("no", &checkfolder::no);
//
// Parameters keep their declaration order (the order scene documentation lists them in). An
// output parameter must be bound to a variable when the scene sets it at all: a constant there
// would swallow the result. Registering a name again replaces the earlier type.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine/Reflection.h"
#include "platform/graph/Action.h"
#include "platform/graph/EventParam.h"
#include "platform/graph/OwnerOrObject.h"
#include "platform/graph/Param.h"
#include "platform/graph/ParamList.h"

namespace gr {

enum class ParamShape { Value, Event, OwnerOrObject, List };

struct ParamOptions {
  bool output = false;  // the action writes it: bind it to a variable or leave it out
};

struct ParamInfo {
  std::string name;
  ParamShape shape = ParamShape::Value;
  VariableKind kind = VariableKind::Variant;  // Value shape
  VariableKind element_kind = VariableKind::Variant;
  bool output = false;
  std::function<ParamBase*(Action&)> value;
  std::function<EventParam*(Action&)> event;
  std::function<OwnerOrObject*(Action&)> owner;
  std::function<ParamList*(Action&)> list;

  // "string", "array of string", "event", "owner-or-object", "list of variants".
  std::string label() const;
};

struct ActionClass {
  const ClassInfo<Action>* info = nullptr;
  std::vector<ParamInfo> params;

  const std::string& name() const { return info->name; }
  const ParamInfo* find_param(std::string_view n) const {
    for (const auto& p : params)
      if (p.name == n) return &p;
    return nullptr;
  }
  // "inputFolder, yes, no" then the plain fields, for messages.
  std::string member_names() const;
};

template <class T>
class ActionBuilder {
 public:
  ActionBuilder(ClassBuilder<T, Action> builder, ActionClass& cls) : builder_(builder), class_(cls) {}

  template <class C, class P>
  ActionBuilder& param(std::string name, P C::*member, ParamOptions options = {}) {
    static_assert(std::is_base_of_v<C, T>, "the parameter must belong to the action or a base");
    ParamInfo p;
    p.name = std::move(name);
    p.output = options.output;
    if constexpr (std::is_base_of_v<ParamBase, P>) {
      p.shape = ParamShape::Value;
      p.kind = P::kKind;
      p.element_kind = P::kElementKind;
      p.value = [member](Action& a) -> ParamBase* { return &(static_cast<T&>(a).*member); };
    } else if constexpr (std::is_same_v<P, EventParam>) {
      p.shape = ParamShape::Event;
      p.event = [member](Action& a) { return &(static_cast<T&>(a).*member); };
    } else if constexpr (std::is_same_v<P, OwnerOrObject>) {
      p.shape = ParamShape::OwnerOrObject;
      p.kind = VariableKind::SceneObject;
      p.owner = [member](Action& a) { return &(static_cast<T&>(a).*member); };
    } else if constexpr (std::is_same_v<P, ParamList>) {
      p.shape = ParamShape::List;
      p.list = [member](Action& a) { return &(static_cast<T&>(a).*member); };
    } else {
      static_assert(sizeof(P) == 0, "a parameter is a Param, EventParam, OwnerOrObject or ParamList");
    }
    std::erase_if(class_.params, [&](const ParamInfo& x) { return x.name == p.name; });
    class_.params.push_back(std::move(p));
    return *this;
  }

  // A plain field: set from a constant only (a plain bool, an enumeration...).
  template <class C, class M>
  ActionBuilder& field(std::string name, M C::*member, FieldOptions options = {}) {
    builder_.field(std::move(name), member, options);
    return *this;
  }

  template <class C, class R, class... A>
  ActionBuilder& op(std::string name, R (C::*fn)(A...)) {
    builder_.op(std::move(name), fn);
    return *this;
  }

 private:
  ClassBuilder<T, Action> builder_;
  ActionClass& class_;
};

class ActionRegistry {
 public:
  static ActionRegistry& instance();

  template <class T>
  ActionBuilder<T> add(std::string name) {
    static_assert(std::is_base_of_v<Action, T>, "an action type derives from Action");
    auto builder = classes_.add<T>(name);
    ActionClass& cls = actions_[name];
    cls = ActionClass{};
    cls.info = classes_.find(name);
    return ActionBuilder<T>(builder, cls);
  }

  const ActionClass* find(std::string_view name) const;
  const ActionClass* class_of(const Action& action) const;
  // Sorted, for messages.
  std::vector<std::string> names() const;

  // A new action of the named type with reset() already called; throws ReflectionError naming
  // the registered types when the name is unknown.
  std::unique_ptr<Action> create(std::string_view name) const;

 private:
  ClassRegistry<Action> classes_;
  std::map<std::string, ActionClass, std::less<>> actions_;
};

}  // namespace gr
