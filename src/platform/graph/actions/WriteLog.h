#pragma once
// Standard action: writes a line to the engine's log, then finishes.
//
//   text   string
//   level  plain string: "info" (default), "warning" or "error"
#include <string>

#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class WriteLog : public Action {
 public:
  StringParam text;
  std::string level = "info";

  void reset() override;
  void on_enter() override;
  std::string check() const override;
};

}  // namespace gr
