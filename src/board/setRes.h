#pragma once
// Component `setRes`: lowers the rendering resolution on tall screens when it starts.
//
// A screen of H >= 900 pixels (2·H >= 1800) is set to (2·W)/3 × (2·H)/3, integer divisions, in
// full-screen mode (1080 × 1920 -> 720 × 1280); a shorter one is left as it is. No fields.
#include "platform/engine/Component.h"

namespace gr {

class setRes : public Component {
 public:
  void start() override;
};

}  // namespace gr
