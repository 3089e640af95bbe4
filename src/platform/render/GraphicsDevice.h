#pragma once
// What the (software) graphics device can do, asked by image effects before they run. Everything
// is supported by default; tests and device profiles switch things off to exercise the fallbacks.
#include "platform/render/Shader.h"

namespace gr {

class GraphicsDevice {
 public:
  bool supports_image_effects() const { return image_effects_; }
  void set_supports_image_effects(bool supported) { image_effects_ = supported; }
  bool supports_shader(const Shader& shader) const { return shader.is_supported(); }

 private:
  bool image_effects_ = true;
};

}  // namespace gr
