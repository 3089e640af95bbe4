#pragma once
// Graph action `CopyClipboard`: on entering its state puts the value of `textCopy` on the
// clipboard (SystemClipboard::SetText) and finishes.
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class CopyClipboard : public Action {
 public:
  StringParam text_to_copy;

  void reset() override { text_to_copy = std::string(); }
  void on_enter() override;
};

}  // namespace gr
