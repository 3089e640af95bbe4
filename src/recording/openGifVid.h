#pragma once
// Graph action `openGifVid`: opens the file in `inputUrl` by its kind and finishes, firing no
// event. A path that contains "gif" (case-sensitive, anywhere: a folder name counts) goes to a
// view intent as "image/gif"; a refused start is logged as "Failed to Open App 1: " and the
// exception's message. Any other path plays in the full-screen movie player.
//
// Parameters: inputUrl (string).
#include "platform/graph/Action.h"
#include "platform/graph/Param.h"

namespace gr {

class openGifVid : public Action {
 public:
  StringParam input_url;

  void reset() override;
  void on_enter() override;
};

}  // namespace gr
