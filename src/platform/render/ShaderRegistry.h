#pragma once
// The process-wide table of shaders by name. Built in:
//   "Unlit/Texture"        draws colours unchanged (the default of blits and UI graphics)
//   "Glyphreel/GrayScale"  mixes each colour towards its luminance (Rec. 601 weights) by the
//                          property "_LuminosityAmount" (default 1: fully grey; 0: unchanged)
// Other layers and tests add their own. Main thread only.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/Shader.h"

namespace gr {

class ShaderRegistry {
 public:
  static ShaderRegistry& instance();

  // Adds or replaces the shader under its name.
  void add(ShaderPtr shader);
  ShaderPtr find(std::string_view name) const;
  // Throws RenderError naming the known shaders when `name` is unknown.
  ShaderPtr require(std::string_view name) const;
  std::vector<std::string> names() const;

  static constexpr std::string_view kUnlit = "Unlit/Texture";
  static constexpr std::string_view kGrayScale = "Glyphreel/GrayScale";

 private:
  ShaderRegistry();
  std::vector<ShaderPtr> shaders_;
};

}  // namespace gr
