#pragma once
// A desktop Java class built from a table: static methods, static fields and a constructor, each a
// C++ function registered by name. This is how a stand-in for an Android class or a maker's helper
// is added: make one, fill the table, register it with the bridge.
//
// A method is registered with the number of arguments it takes (or kAnyArity); a call with another
// number fails like a call to a missing overload, with "java.lang.NoSuchMethodError".
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>

#include "platform/java/JavaClass.h"

namespace gr {

class StandInClass : public JavaClass {
 public:
  using Method = std::function<JavaData(std::span<const JavaData>)>;
  using Field = std::function<JavaData()>;
  using Constructor = std::function<std::shared_ptr<JavaObject>(std::span<const JavaData>)>;
  static constexpr int kAnyArity = -1;

  explicit StandInClass(std::string java_name);

  StandInClass& static_method(std::string name, int arity, Method method);
  StandInClass& static_field(std::string name, Field field);
  StandInClass& constructor(int arity, Constructor constructor);

  std::string java_name() const override { return name_; }
  std::shared_ptr<JavaObject> construct(std::span<const JavaData> args) override;
  JavaData call_static(std::string_view method, std::span<const JavaData> args) override;
  JavaData get_static(std::string_view field) override;

 private:
  struct Entry {
    int arity;
    Method method;
  };
  std::string name_;
  std::multimap<std::string, Entry, std::less<>> methods_;
  std::map<std::string, Field, std::less<>> fields_;
  std::map<int, Constructor> constructors_;
};

}  // namespace gr
