/*
 * Turns typed member pointers into closures that work on Value, so that code holding just a name
 * and a base reference can use them. A registry's add creates a ClassInfo and returns a
 * ClassBuilder that fills it; a later lookup by name or by an object's dynamic type yields that
 * ClassInfo, which finds the member and runs its closure. ValueTraits reports a bad value as
 * ValueError, and the layers above add the position before ClassInfo's set and call rethrow it as
 * ReflectionError. A parent's members must be registered before a class extends it, because they
 * are copied at that moment.
 */
#pragma once
// Reflection by registration: each component type (and each graph action type) registers its
// fields and public operations by name once, and every "by name" user goes through that table:
// the scene loader sets fields from JSON, the animator keys them, graph actions call operations,
// the Java bridge delivers messages.
//
//   ComponentRegistry::instance().add<Recorder>("Recorder")
//       .field("m_Quality", &Recorder::quality_, FieldOptions{.min = 1, .max = 100})
//       .op("Record", &Recorder::record);
//   ComponentRegistry::instance().add<myView, CaptureTarget>("myView")   // extends a registered class:
//       .op("convertVidToGif", &myView::convert_video_to_gif);         // only what it adds
//
// Field and parameter kinds come from ValueTraits<T>. An operation that returns a Routine starts
// it on the object it was called on (start_owned_routine). Unknown names, wrong kinds and wrong
// argument counts throw ReflectionError with a message that names the class, the member and what
// was given.
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handles.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Value.h"

namespace gr {

// ClassInfo::set and ClassInfo::call convert ValueError to this type; other exceptions thrown by a
// setter or an operation pass through unchanged.
struct ReflectionError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// ---- value traits ------------------------------------------------------------------------------

template <class T, class Enable = void>
struct ValueTraits;  // kind, label(), to_value(T), from_value(const Value&) -> T

template <>
struct ValueTraits<bool> {
  static constexpr ValueKind kind = ValueKind::Bool;
  static std::string label() { return "bool"; }
  static Value to_value(bool v) { return v; }
  static bool from_value(const Value& v) { return v.as_bool(); }
};
template <>
struct ValueTraits<int> {
  static constexpr ValueKind kind = ValueKind::Int;
  static std::string label() { return "int"; }
  static Value to_value(int v) { return v; }
  static int from_value(const Value& v) { return v.as_int(); }
};
template <>
struct ValueTraits<float> {
  static constexpr ValueKind kind = ValueKind::Float;
  static std::string label() { return "float"; }
  static Value to_value(float v) { return v; }
  static float from_value(const Value& v) { return v.as_float(); }
};
template <>
struct ValueTraits<double> {
  static constexpr ValueKind kind = ValueKind::Float;
  static std::string label() { return "float"; }
  // Doubles travel as float, so digits beyond float precision are lost: 0.1 comes back as about
  // 0.100000001.
  static Value to_value(double v) { return static_cast<float>(v); }
  static double from_value(const Value& v) { return v.as_float(); }
};
template <>
struct ValueTraits<std::string> {
  static constexpr ValueKind kind = ValueKind::String;
  static std::string label() { return "string"; }
  static Value to_value(const std::string& v) { return v; }
  static std::string from_value(const Value& v) { return v.as_string(); }
};
template <>
struct ValueTraits<Vec2> {
  static constexpr ValueKind kind = ValueKind::Vec2;
  static std::string label() { return "vector2"; }
  static Value to_value(Vec2 v) { return v; }
  static Vec2 from_value(const Value& v) { return v.as_vec2(); }
};
template <>
struct ValueTraits<Vec3> {
  static constexpr ValueKind kind = ValueKind::Vec3;
  static std::string label() { return "vector3"; }
  static Value to_value(Vec3 v) { return v; }
  static Vec3 from_value(const Value& v) { return v.as_vec3(); }
};
template <>
struct ValueTraits<Color> {
  static constexpr ValueKind kind = ValueKind::Color;
  static std::string label() { return "color"; }
  static Value to_value(Color v) { return v; }
  static Color from_value(const Value& v) { return v.as_color(); }
};
template <>
struct ValueTraits<ObjectRef> {
  static constexpr ValueKind kind = ValueKind::Object;
  static std::string label() { return "object"; }
  static Value to_value(ObjectRef v) { return v; }
  static ObjectRef from_value(const Value& v) { return v.as_object(); }
};
template <>
struct ValueTraits<ObjectHandle> {
  static constexpr ValueKind kind = ValueKind::Object;
  static std::string label() { return "object"; }
  static Value to_value(const ObjectHandle& v) { return v.ref(); }
  // The table carries the plain reference; the handle is built anew from it on each conversion.
  static ObjectHandle from_value(const Value& v) { return ObjectHandle(v.as_object()); }
};
template <>
struct ValueTraits<ComponentRef> {
  static constexpr ValueKind kind = ValueKind::Component;
  static std::string label() { return "component"; }
  static Value to_value(ComponentRef v) { return v; }
  static ComponentRef from_value(const Value& v) { return v.as_component(); }
};
template <>
struct ValueTraits<Value> {
  // None here means that the value passes through unconverted, so this trait refuses nothing and
  // the receiving member must check the kind itself.
  static constexpr ValueKind kind = ValueKind::None;  // any kind
  static std::string label() { return "variant"; }
  static Value to_value(const Value& v) { return v; }
  static Value from_value(const Value& v) { return v; }
};

// Declared ahead of the traits that call it and defined in the source file, because it needs
// ComponentRegistry, which is declared further down.
std::string component_label(const std::type_info& type);
// Throws when `id` names no component or one that is not a `wanted`.
void check_component_target(ComponentId id, bool matches, const std::string& wanted);

// A reference to a component of type T. The target is checked when the value is converted, so a
// component that disappears afterwards is not noticed here.
template <class T>
struct ValueTraits<Ref<T>> {
  static constexpr ValueKind kind = ValueKind::Component;
  static std::string label() { return component_label(typeid(T)); }
  static Value to_value(const Ref<T>& v) { return v.ref(); }
  static Ref<T> from_value(const Value& v) {
    const ComponentRef r = v.as_component();
    // A zero id is an empty reference and is accepted. Any other id must resolve to a T now; a
    // null get() covers both a missing component and one of another type, and
    // check_component_target tells them apart for the message.
    if (r.id) check_component_target(r.id, Ref<T>(r).get() != nullptr, label());
    return Ref<T>(r);
  }
};

// Matches shared pointers to Asset and its subclasses; the value itself holds the pointer as the
// common AssetPtr.
template <class A>
struct ValueTraits<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
  static constexpr ValueKind kind = ValueKind::Asset;
  static std::string label() {
    if constexpr (std::is_same_v<A, Asset>) return "asset";
    else return component_label(typeid(A));
  }
  static Value to_value(const std::shared_ptr<A>& v) { return AssetPtr(v); }
  static std::shared_ptr<A> from_value(const Value& v) {
    const AssetPtr& a = v.as_asset();
    // An empty asset is a legal value and clears the member; the type check below applies to a
    // real asset.
    if (!a) return nullptr;
    auto typed = std::dynamic_pointer_cast<A>(a);
    if (!typed)
      throw ValueError("expected a " + label() + ", got " + std::string(a->asset_kind()) + " '" + a->name + "'");
    return typed;
  }
};

// Enums travel as their integer value, so renumbering the enumerators changes the meaning of
// integers already written in scenes or animations.
template <class E>
struct ValueTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr ValueKind kind = ValueKind::Int;
  static std::string label() { return "enum"; }
  static Value to_value(E v) { return static_cast<int>(v); }
  static E from_value(const Value& v) { return static_cast<E>(v.as_int()); }
};

// Converts element by element with the trait of T, so arrays can nest.
template <class T>
struct ValueTraits<std::vector<T>> {
  static constexpr ValueKind kind = ValueKind::Array;
  static constexpr ValueKind element_kind = ValueTraits<T>::kind;
  static std::string label() { return "array of " + ValueTraits<T>::label(); }
  static Value to_value(const std::vector<T>& v) {
    Value::Array out;
    out.reserve(v.size());
    for (const auto& e : v) out.push_back(ValueTraits<T>::to_value(e));
    return out;
  }
  static std::vector<T> from_value(const Value& v) {
    std::vector<T> out;
    const auto& arr = v.as_array();
    out.reserve(arr.size());
    for (std::size_t i = 0; i < arr.size(); ++i) {
      try {
        out.push_back(ValueTraits<T>::from_value(arr[i]));
      } catch (const ValueError& e) {
        // The index is zero-based, and nested arrays add one prefix per level: a bad entry at
        // [2][1] reads "element 2: element 1: ...". The result is returned when every element has
        // converted, so a failure hands no partial vector to the caller.
        throw ValueError("element " + std::to_string(i) + ": " + e.what());
      }
    }
    return out;
  }
};

// Detects the element_kind member that the vector trait declares. None therefore means either that
// T is not an array or that it is an array of Value, whose elements may be of any kind.
template <class T>
constexpr ValueKind element_kind_of() {
  if constexpr (requires { ValueTraits<T>::element_kind; }) return ValueTraits<T>::element_kind;
  else return ValueKind::None;
}

// ---- class tables -----------------------------------------------------------------------------

struct FieldOptions {
  std::optional<float> min;  // smallest accepted value (numbers)
  std::optional<float> max;  // largest accepted value (numbers)
  bool clamp = false;        // true: out-of-range values are clamped instead of refused
};

// One field with its C++ type erased. Both closures cast the Base to the registered class without
// a check, so the object passed in must be of that class or derive from it.
template <class Base>
struct FieldInfo {
  std::string name;
  ValueKind kind = ValueKind::None;
  ValueKind element_kind = ValueKind::None;
  std::string label;  // "int", "Camera", "array of string", ...
  // A copy for readers of the table. The setter captured its own copy at registration, so changing
  // this one does not change what is accepted.
  FieldOptions options;
  std::function<Value(const Base&)> get;
  std::function<void(Base&, const Value&)> set;
};

// The labels and kinds run parallel, one entry per parameter in declaration order. The closure
// indexes the arguments without counting them; ClassInfo::call has checked the number before it
// runs.
template <class Base>
struct OperationInfo {
  std::string name;
  std::vector<std::string> parameter_labels;
  std::vector<ValueKind> parameter_kinds;
  std::function<Value(Base&, std::span<const Value>)> call;
};

// The complete table of one class. Inherited entries are already copied into its lists, so a
// lookup never walks up through the parent.
template <class Base>
struct ClassInfo {
  std::string name;
  std::type_index type = typeid(void);
  std::function<std::unique_ptr<Base>()> create;  // empty for abstract classes
  // True for instances of derived classes too, unlike ClassRegistry::class_of, which goes by the
  // exact type.
  std::function<bool(const Base&)> is_instance;
  std::string parent;  // the registered class it extends, or empty
  std::vector<FieldInfo<Base>> fields;
  std::vector<OperationInfo<Base>> operations;

  // Scans in registration order; names are unique because the builder replaces an entry of the
  // same name. The pointer leads into the vector, so it must not be kept while fields are still
  // being added.
  const FieldInfo<Base>* find_field(std::string_view n) const {
    for (const auto& f : fields)
      if (f.name == n) return &f;
    return nullptr;
  }
  const OperationInfo<Base>* find_operation(std::string_view n) const {
    for (const auto& o : operations)
      if (o.name == n) return &o;
    return nullptr;
  }
  const FieldInfo<Base>& require_field(std::string_view n) const {
    if (auto* f = find_field(n)) return *f;
    throw ReflectionError(name + " has no field '" + std::string(n) + "'" + known_fields());
  }
  const OperationInfo<Base>& require_operation(std::string_view n) const {
    if (auto* o = find_operation(n)) return *o;
    std::string known;
    // For a Recorder with the one operation Record, asking for Stop gives "Recorder has no
    // operation 'Stop' (it has: Record)".
    for (const auto& o : operations) known += (known.empty() ? "" : ", ") + o.name;
    throw ReflectionError(name + " has no operation '" + std::string(n) + "'" +
                          (known.empty() ? std::string(" (it has none)") : " (it has: " + known + ")"));
  }

  Value get(const Base& self, std::string_view field) const { return require_field(field).get(self); }
  void set(Base& self, std::string_view field, const Value& value) const {
    const auto& f = require_field(field);
    try {
      f.set(self, value);
    } catch (const ValueError& e) {
      // The full message for m_Quality set to 0 with a minimum of 1 is "Recorder.m_Quality (int):
      // value 0 is below the minimum 1".
      throw ReflectionError(name + "." + f.name + " (" + f.label + "): " + e.what());
    }
  }
  Value call(Base& self, std::string_view operation, std::span<const Value> args) const {
    const auto& op = require_operation(operation);
    // The count must match exactly: a default argument in the C++ declaration is not part of a
    // member function pointer, so callers have to pass every parameter.
    if (args.size() != op.parameter_kinds.size())
      throw ReflectionError(name + "." + op.name + " takes " + std::to_string(op.parameter_kinds.size()) +
                            " argument(s), got " + std::to_string(args.size()));
    try {
      return op.call(self, args);
    } catch (const ValueError& e) {
      throw ReflectionError(name + "." + op.name + ": " + e.what());
    }
  }

 private:
  std::string known_fields() const {
    std::string known;
    for (const auto& f : fields) known += (known.empty() ? "" : ", ") + f.name;
    return known.empty() ? std::string(" (it has none)") : " (it has: " + known + ")";
  }
};

// Starting a routine returned by an operation: components own it themselves.
inline RoutineId start_owned_routine(Component& self, Routine r) { return self.start_routine(std::move(r)); }

namespace detail {
void check_range(const std::string& cls, const std::string& field, const FieldOptions& o, float v);

// Applies the limits to numbers; bool and non-numeric members pass through, so options on them
// have no effect. With limits 1 and 100, a value of 250 becomes 100 when clamp is set and throws
// otherwise. An unset limit leaves that side open.
template <class M>
M clamp_or_check(const std::string& cls, const std::string& field, const FieldOptions& o, M v) {
  if constexpr (std::is_arithmetic_v<M> && !std::is_same_v<M, bool>) {
    if (o.clamp) {
      if (o.min && v < static_cast<M>(*o.min)) v = static_cast<M>(*o.min);
      if (o.max && v > static_cast<M>(*o.max)) v = static_cast<M>(*o.max);
    } else {
      check_range(cls, field, o, static_cast<float>(v));
    }
  }
  return v;
}
}  // namespace detail

// Fills the ClassInfo that the registry owns. It holds a reference, so it must not be used after
// that entry has been replaced by another add under the same name.
template <class T, class Base>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo<Base>& info) : info_(info) {}
  const std::string& class_name() const { return info_.name; }

  template <class C, class M>
  ClassBuilder& field(std::string name, M C::*member, FieldOptions options = {}) {
    // C can be a base of T, because a pointer to an inherited member has the type of the class
    // that declares it.
    static_assert(std::is_base_of_v<C, T>, "the member must belong to the class or a base");
    FieldInfo<Base> f;
    f.name = name;
    f.kind = ValueTraits<M>::kind;
    f.element_kind = element_kind_of<M>();
    // The label is fixed at this moment. A Ref to a component type registered later keeps the
    // demangled C++ name here, while conversion errors ask for the name again.
    f.label = ValueTraits<M>::label();
    f.options = options;
    f.get = [member](const Base& self) { return ValueTraits<M>::to_value(static_cast<const T&>(self).*member); };
    // Copied as a string so that the setter does not depend on the ClassInfo staying where it is;
    // child classes receive copies of this closure.
    const std::string cls = info_.name;
    f.set = [member, cls, name, options](Base& self, const Value& v) {
      // Conversion and range check both finish before the assignment, so a refused value leaves
      // the member as it was.
      static_cast<T&>(self).*member = detail::clamp_or_check(cls, name, options, ValueTraits<M>::from_value(v));
    };
    replace_field(std::move(f));
    return *this;
  }

  // A computed field with a getter and a setter (member functions).
  template <class C, class G, class S>
  ClassBuilder& property(std::string name, G (C::*getter)() const, void (C::*setter)(S)) {
    using M = std::remove_cvref_t<G>;
    // Kind and label come from the getter's type, with references and const removed, while the
    // setter converts to its own parameter type. No FieldOptions are taken, so any limits are the
    // setter's task.
    FieldInfo<Base> f;
    f.name = std::move(name);
    f.kind = ValueTraits<M>::kind;
    f.element_kind = element_kind_of<M>();
    f.label = ValueTraits<M>::label();
    f.get = [getter](const Base& self) { return ValueTraits<M>::to_value((static_cast<const T&>(self).*getter)()); };
    f.set = [setter](Base& self, const Value& v) {
      (static_cast<T&>(self).*setter)(ValueTraits<std::remove_cvref_t<S>>::from_value(v));
    };
    replace_field(std::move(f));
    return *this;
  }

  template <class C, class R, class... A>
  ClassBuilder& op(std::string name, R (C::*fn)(A...)) {
    // The signature matches non-const member functions; a pointer to a const one does not fit it
    // and fails to compile.
    static_assert(std::is_base_of_v<C, T>, "the operation must belong to the class or a base");
    OperationInfo<Base> o;
    o.name = std::move(name);
    (o.parameter_labels.push_back(ValueTraits<std::remove_cvref_t<A>>::label()), ...);
    (o.parameter_kinds.push_back(ValueTraits<std::remove_cvref_t<A>>::kind), ...);
    // The index sequence pairs each parameter type with its position in the arguments.
    o.call = [fn](Base& self, std::span<const Value> args) -> Value {
      return invoke(static_cast<T&>(self), fn, args, std::index_sequence_for<A...>{});
    };
    // Registering a name again replaces the operation, which is how a child class overrides an
    // inherited one. The new entry goes to the end of the list, whereas replace_field keeps the
    // old position.
    std::erase_if(info_.operations, [&](const auto& x) { return x.name == o.name; });
    info_.operations.push_back(std::move(o));
    return *this;
  }

 private:
  void replace_field(FieldInfo<Base> f) {
    for (auto& existing : info_.fields)
      if (existing.name == f.name) {
        existing = std::move(f);
        return;
      }
    info_.fields.push_back(std::move(f));
  }

  template <class C, class R, class... A, std::size_t... I>
  static Value invoke(T& self, R (C::*fn)(A...), [[maybe_unused]] std::span<const Value> args,
                      std::index_sequence<I...>) {
    // All arguments are converted before the call, so a bad one means that the operation does not
    // run at all. The tuple owns the converted values, which keeps reference parameters valid
    // until the call returns.
    auto converted = std::make_tuple(argument<std::remove_cvref_t<A>>(args, I)...);
    if constexpr (std::is_void_v<R>) {
      (self.*fn)(std::get<I>(converted)...);
      return {};
    } else if constexpr (std::is_same_v<R, Routine>) {
      // The routine can run on after this function has returned and the tuple is gone, so an
      // operation that returns one must take by value whatever it uses later.
      Routine r = (self.*fn)(std::get<I>(converted)...);
      // The unqualified call depends on T, so another Base can supply its own overload in its
      // namespace. The caller gets an empty Value, not the routine's id.
      start_owned_routine(self, std::move(r));
      return {};
    } else {
      return ValueTraits<std::remove_cvref_t<R>>::to_value((self.*fn)(std::get<I>(converted)...));
    }
  }

  template <class A>
  static A argument(std::span<const Value> args, std::size_t i) {
    try {
      return ValueTraits<A>::from_value(args[i]);
    } catch (const ValueError& e) {
      // Counted from one for the reader: index 0 is reported as "argument 1".
      throw ValueError("argument " + std::to_string(i + 1) + ": " + e.what());
    }
  }

  ClassInfo<Base>& info_;
};

// A table of classes derived from Base, by name and by C++ type.
template <class Base>
class ClassRegistry {
 public:
  // Creates an empty table for T and returns its builder. A name must belong to one type: adding
  // it again destroys the earlier ClassInfo together with every pointer and builder that refers to
  // it.
  template <class T>
  ClassBuilder<T, Base> add(std::string name) {
    auto info = std::make_unique<ClassInfo<Base>>();
    info->name = name;
    info->type = std::type_index(typeid(T));
    // A class that is abstract or has no default constructor leaves create empty, so test it
    // before calling; an empty std::function throws.
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
      info->create = [] { return std::unique_ptr<Base>(std::make_unique<T>()); };
    info->is_instance = [](const Base& b) { return dynamic_cast<const T*>(&b) != nullptr; };
    // Taken before the pointer is moved into the map; the ClassInfo itself stays at the same
    // address.
    ClassInfo<Base>& ref = *info;
    // When one type is added under two names, both names stay findable, but a lookup by type gives
    // the later one.
    by_type_[info->type] = name;
    classes_[name] = std::move(info);
    return ClassBuilder<T, Base>(ref);
  }
  // A class that extends the registered class `Parent`: it starts with the parent's fields and
  // operations (under the same names) and registers only what it adds or changes. The parent must
  // be registered first.
  template <class T, class Parent>
  ClassBuilder<T, Base> add(std::string name) {
    static_assert(std::is_base_of_v<Parent, T>, "the class must derive from the parent it names");
    // The parent's members are copied as they stand now, so its whole chain of field and op calls
    // must come first; what it gains later does not reach the child. Copies accumulate, so a
    // grandchild also receives the grandparent's members.
    const ClassInfo<Base>* parent = find(typeid(Parent));
    if (!parent)
      throw std::logic_error("register " + detail::demangle(typeid(Parent)) + " before " + name +
                             ", which extends it");
    // Copied before `add` may move the table around.
    std::vector<FieldInfo<Base>> fields = parent->fields;
    std::vector<OperationInfo<Base>> operations = parent->operations;
    std::string parent_name = parent->name;
    ClassBuilder<T, Base> builder = add<T>(std::move(name));
    // The name was moved into add, so it is read back from the builder.
    ClassInfo<Base>& info = *classes_.at(builder.class_name());
    info.parent = std::move(parent_name);
    // Merging finishes before the builder is returned, so a field or op of the same name in the
    // caller's chain finds the inherited entry and replaces it.
    for (auto& f : fields)
      if (!info.find_field(f.name)) info.fields.push_back(std::move(f));
    for (auto& o : operations)
      if (!info.find_operation(o.name)) info.operations.push_back(std::move(o));
    return builder;
  }

  const ClassInfo<Base>* find(std::string_view name) const {
    auto it = classes_.find(std::string(name));
    return it == classes_.end() ? nullptr : it->second.get();
  }
  // Goes from type to name and then from name to table, so both routes end at the same ClassInfo.
  const ClassInfo<Base>* find(const std::type_info& type) const {
    auto it = by_type_.find(std::type_index(type));
    return it == by_type_.end() ? nullptr : find(it->second);
  }
  // The class of an instance's exact type; nullptr when that type is not registered (a registered
  // base does not stand in for it).
  const ClassInfo<Base>* class_of(const Base& object) const { return find(typeid(object)); }
  const ClassInfo<Base>& require(std::string_view name) const {
    if (auto* c = find(name)) return *c;
    throw ReflectionError("unknown type '" + std::string(name) + "': it is not registered");
  }
  const ClassInfo<Base>& require_of(const Base& object) const {
    if (auto* c = class_of(object)) return *c;
    throw ReflectionError("the type " + detail::demangle(typeid(object)) + " is not registered");
  }
  // The order is that of an unordered map and therefore unspecified; sort the result where the
  // order matters.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& [n, c] : classes_) out.push_back(n);
    return out;
  }

 private:
  // Held by pointer so that a rehash does not move the ClassInfo objects that builders and lookups
  // refer to.
  std::unordered_map<std::string, std::unique_ptr<ClassInfo<Base>>> classes_;
  std::unordered_map<std::type_index, std::string> by_type_;
};

using ComponentClass = ClassInfo<Component>;

// The process-wide table of component types. Every component type also gets the field "enabled".
class ComponentRegistry : public ClassRegistry<Component> {
 public:
  // The one table shared by the free functions below and by component_label.
  static ComponentRegistry& instance();

  template <class T>
  ClassBuilder<T, Component> add(std::string name) {
    // The qualified call reaches the base version, which this function hides.
    auto b = ClassRegistry<Component>::add<T>(std::move(name));
    // Registered first, so "enabled" leads the field list; a class that registers its own
    // "enabled" replaces this one in place.
    b.property("enabled", &Component::enabled, &Component::set_enabled);
    return b;
  }
  template <class T, class Parent>
  ClassBuilder<T, Component> add(std::string name) {
    // "enabled" arrives here as a copy of the parent's entry. Adding it afresh would discard a
    // version that the parent had replaced.
    return ClassRegistry<Component>::add<T, Parent>(std::move(name));
  }
};

// Convenience for a component instance.
Value get_field(const Component& c, std::string_view field);
// Like its neighbours, it needs the object's exact type to be registered and throws
// ReflectionError otherwise, even when a base class is registered.
void set_field(Component& c, std::string_view field, const Value& value);
// An operation that returns a Routine is started on `c`, and the result is then an empty Value.
Value call_operation(Component& c, std::string_view operation, std::span<const Value> args);

}  // namespace gr
