#pragma once
// One state of a state graph: its actions, in the order they are entered, and its transitions
// (event name -> index of the target state in the graph).
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graph/Action.h"

namespace gr {

class GraphState {
 public:
  explicit GraphState(std::string name) : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  const std::vector<std::unique_ptr<Action>>& actions() const { return actions_; }
  const std::map<std::string, std::size_t, std::less<>>& transitions() const { return transitions_; }

 private:
  friend class StateGraph;
  std::string name_;
  std::vector<std::unique_ptr<Action>> actions_;
  std::map<std::string, std::size_t, std::less<>> transitions_;
};

}  // namespace gr
