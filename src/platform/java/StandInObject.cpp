/*
 * Keeps a Java-like object's members in two name-keyed tables and dispatches calls through them.
 * Methods may share a name and are told apart by argument count, while a field name has one
 * reader. Lookups that find nothing end in the matching Java error.
 */
#include "platform/java/StandInObject.h"

#include "platform/java/JavaException.h"

namespace gr {

StandInObject::StandInObject(std::string java_class) : class_(std::move(java_class)) {}

StandInObject& StandInObject::method(std::string name, int arity, Method method) {
  // Entries with equal names keep their insertion order and call() takes the first that fits, so a
  // kAnyArity entry added first hides later ones of that name.
  methods_.emplace(std::move(name), Entry{arity, std::move(method)});
  return *this;
}

StandInObject& StandInObject::field(std::string name, Field field) {
  fields_[std::move(name)] = std::move(field);
  return *this;
}

JavaData StandInObject::call(std::string_view method, std::span<const JavaData> args) {
  auto [first, last] = methods_.equal_range(method);
  if (first == last)
    throw JavaException("java.lang.NoSuchMethodError", class_ + "#" + std::string(method));
  for (auto it = first; it != last; ++it)
    if (it->second.arity == kAnyArity || it->second.arity == static_cast<int>(args.size()))
      return it->second.method(args);
  throw JavaException("java.lang.NoSuchMethodError", class_ + "#" + std::string(method) + " with " +
                                                         std::to_string(args.size()) + " arguments");
}

JavaData StandInObject::get_field(std::string_view field) {
  auto it = fields_.find(field);
  if (it == fields_.end())
    throw JavaException("java.lang.NoSuchFieldError", class_ + "#" + std::string(field));
  return it->second();
}

}  // namespace gr
