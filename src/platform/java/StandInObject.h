#pragma once
// A desktop Java object built from a table of instance methods and fields (see StandInClass for
// the arity rule). Stand-ins derive from it and fill the table in their constructor; the table's
// functions may capture `this`, since the table lives and dies with the object.
#include <functional>
#include <map>
#include <span>
#include <string>

#include "platform/java/JavaObject.h"

namespace gr {

class StandInObject : public JavaObject {
 public:
  using Method = std::function<JavaData(std::span<const JavaData>)>;
  using Field = std::function<JavaData()>;
  static constexpr int kAnyArity = -1;

  explicit StandInObject(std::string java_class);

  StandInObject& method(std::string name, int arity, Method method);
  StandInObject& field(std::string name, Field field);

  std::string java_class() const override { return class_; }
  JavaData call(std::string_view method, std::span<const JavaData> args) override;
  JavaData get_field(std::string_view field) override;

 private:
  struct Entry {
    int arity;
    Method method;
  };
  std::string class_;
  std::multimap<std::string, Entry, std::less<>> methods_;
  std::map<std::string, Field, std::less<>> fields_;
};

}  // namespace gr
