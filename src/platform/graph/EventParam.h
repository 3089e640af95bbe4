#pragma once
// An event parameter of an action: the name of one of its graph's events, or empty. Firing an
// empty event parameter (Action::fire) does nothing, so a scene can leave an outcome unhandled.
#include <string>
#include <string_view>

namespace gr {

class EventParam {
 public:
  EventParam() = default;
  EventParam(std::string name) : name_(std::move(name)) {}
  EventParam(const char* name) : name_(name) {}

  const std::string& name() const { return name_; }
  bool empty() const { return name_.empty(); }

 private:
  std::string name_;
};

}  // namespace gr
