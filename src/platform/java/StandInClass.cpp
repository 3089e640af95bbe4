/*
 * Answers constructor, static method and static field requests from three tables of C++ functions.
 * The registering methods return the class itself, so a table can be filled in one chain; a
 * request that finds no entry throws the matching Java error, and one that does runs the function
 * directly.
 */
#include "platform/java/StandInClass.h"

#include "platform/java/JavaException.h"
#include "platform/java/JavaObject.h"

namespace gr {

StandInClass::StandInClass(std::string java_name) : name_(std::move(java_name)) {}

// Adds an overload and keeps earlier ones of the same name, whereas registering a field name or a
// constructor arity again replaces the earlier function.
StandInClass& StandInClass::static_method(std::string name, int arity, Method method) {
  methods_.emplace(std::move(name), Entry{arity, std::move(method)});
  return *this;
}

StandInClass& StandInClass::static_field(std::string name, Field field) {
  fields_[std::move(name)] = std::move(field);
  return *this;
}

StandInClass& StandInClass::constructor(int arity, Constructor constructor) {
  constructors_[arity] = std::move(constructor);
  return *this;
}

std::shared_ptr<JavaObject> StandInClass::construct(std::span<const JavaData> args) {
  // An exact argument count wins over kAnyArity, whatever the order of registration: with entries
  // for 1 and kAnyArity, two arguments miss at 2 and then use the kAnyArity one.
  auto it = constructors_.find(static_cast<int>(args.size()));
  if (it == constructors_.end()) it = constructors_.find(kAnyArity);
  if (it == constructors_.end())
    throw JavaException("java.lang.NoSuchMethodError",
                        name_ + ".<init> with " + std::to_string(args.size()) + " arguments");
  return it->second(args);
}

JavaData StandInClass::call_static(std::string_view method, std::span<const JavaData> args) {
  auto [first, last] = methods_.equal_range(method);
  if (first == last)
    throw JavaException("java.lang.NoSuchMethodError", name_ + "." + std::string(method));
  // Equal names stay in registration order and the first fit is taken, so a kAnyArity method
  // registered before one with two arguments also gets the calls with two.
  for (auto it = first; it != last; ++it)
    if (it->second.arity == kAnyArity || it->second.arity == static_cast<int>(args.size()))
      return it->second.method(args);
  throw JavaException("java.lang.NoSuchMethodError", name_ + "." + std::string(method) + " with " +
                                                         std::to_string(args.size()) + " arguments");
}

JavaData StandInClass::get_static(std::string_view field) {
  auto it = fields_.find(field);
  if (it == fields_.end())
    throw JavaException("java.lang.NoSuchFieldError", name_ + "." + std::string(field));
  // The function runs at each read, so a field can give a different value from one read to the
  // next.
  return it->second();
}

}  // namespace gr
