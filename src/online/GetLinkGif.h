#pragma once
// Graph action `GetLinkGif`: a placeholder state of the link screen; finishes as soon as its state
// is entered.
#include "platform/graph/Action.h"

namespace gr {

class GetLinkGif : public Action {
 public:
  void on_enter() override { finish(); }
};

}  // namespace gr
